#include "ScreensFixture.h"
#include "mods/DescriptionPopup.h"
#include "mods/ModSelectionMenu.h"
#include "mods/ModSelectionScrollItem.h"
#include "platform/widgets/ScrollSnap.h"

namespace {

using QfScreens::ButtonObject;
using QfScreens::Calls;

std::string Entry(const std::string& name) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "Image"}, {"type": "Button"},
             {"type": "ModSelectionScrollItem", "modNameText": "menu/)" + name + R"(/label"}],
           "children": [{"name": "label", "components": [{"type": "Text"}]}]})";
}

// A description screen for mod `id` whose pager has `panels` panels. With `animated` its
// entrance moves a panel for 0.5 s.
std::string Description(const std::string& name, int id, bool warningDisabled, int panels, bool animated = false) {
  std::string panelObjects;
  for (int i = 0; i < panels; ++i) panelObjects += std::string(i ? ", " : "") + R"({"name": "p)" + std::to_string(i) + R"("})";
  std::string p = name + "/";
  return R"({"name": ")" + name + R"(", "components": [{"type": "DescriptionPopup", "closeButton": ")" + p + R"(close",
        "withAnimation": )" + (animated ? "true" : "false") + R"(, "animationElements": [)" +
         (animated ? "\"" + p + "move\"" : "") + R"(],
        "id": )" + std::to_string(id) + R"(, "versionWarningDisabled": )" + (warningDisabled ? "true" : "false") + R"(,
        "installModAutoButton": ")" + p + R"(auto", "installModManuallyButton": ")" + p + R"(manual",
        "contentLayout": ")" + p + R"(content", "scrollSnap": ")" + p + R"(pager",
        "previousButton": ")" + p + R"(previous", "nextButton": ")" + p + R"(next"}],
     "children": [)" + ButtonObject("close") + ", " + ButtonObject("auto") + ", " + ButtonObject("manual") + ", " +
         ButtonObject("previous") + ", " + ButtonObject("next") + R"(,
       {"name": "move", "components": [{"type": "AnimationPositionElement", "target": ")" + p + R"(content",
          "animationElementModel": {"animationMode": "Append", "duration": 0.5, "startValue": [0, -500, 0], "endValue": [0, 0, 0]}}]},
       {"name": "content", "components": [{"type": "VerticalLayoutGroup"}],
        "children": [{"name": "block", "components": [{"type": "Text", "text": "Lanterns light the night"}]}]},
       {"name": "pager", "components": [{"type": "Image"}, {"type": "ScrollSnap", "content": ")" + p + R"(pager/panels",
           "previousButton": ")" + p + R"(previous", "nextButton": ")" + p + R"(next"}],
        "children": [{"name": "panels", "children": [)" + panelObjects + R"(]}]}]})";
}

class ModScreensTest : public QfScreens::ScreensTest {
 protected:
  void SetUp() override {
    LoadPhrases();
    Start(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "menu", "components": [{"type": "ModSelectionMenu", "closeButton": "menu/close",
          "toModDescriptionItems": ["menu/first", "menu/second", "menu/third"]}],
       "children": [)" + ButtonObject("close") + ", " + Entry("first") + ", " + Entry("second") + ", " + Entry("third") + R"(]},
      )" + Description("two", 1, false, 2) + ", " + Description("three", 2, true, 3) + ", " +
          Description("animated", 0, false, 1, true) + "]}");
  }
  Engine::ScrollSnap* Pager(const std::string& screen) { return Get<Engine::ScrollSnap>(screen + "/pager"); }
  bool Interactable(const std::string& path) { return Get<Engine::Button>(path)->interactable(); }
};

}  // namespace

TEST_F(ModScreensTest, EntriesShowTheOneBasedModNameAndFollowLanguageChanges) {
  EXPECT_EQ(TextOf("first/label"), "Lanterns");
  EXPECT_EQ(TextOf("second/label"), "Dragons");
  EXPECT_EQ(TextOf("third/label"), "Boats");
  SwitchLanguage("Russian");
  EXPECT_EQ(TextOf("first/label"), "Фонари");
  EXPECT_EQ(TextOf("second/label"), "Драконы");
  EXPECT_EQ(TextOf("third/label"), "Лодки");
}

TEST_F(ModScreensTest, TappingAnEntryClicksLogsTheZeroBasedIdAndOpensItsDescription) {
  Click("menu/third");
  EXPECT_EQ(calls, (Calls{"click", "ShowDescriptionScreen 2"}));
  EXPECT_TRUE(log.Contains("TO MOD: 2"));
}

TEST_F(ModScreensTest, TapsWithTwoFingersAreIgnoredByEntriesAndInstallButtons) {
  Fingers(2);
  Click("menu/first");
  Click("two/auto");
  Click("two/manual");
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(log.Contains("TO MOD: "));
  Fingers(1);
  Click("menu/first");
  EXPECT_EQ(calls, (Calls{"click", "ShowDescriptionScreen 0"}));
}

TEST_F(ModScreensTest, ADestroyedEntryNoLongerFollowsTheLanguageNorTakesTaps) {
  auto* entry = Get<Quillfen::ModSelectionScrollItem>("menu/second");
  host.DestroyImmediate(entry);
  SwitchLanguage("Indonesian");
  EXPECT_EQ(TextOf("second/label"), "Dragons");
  EXPECT_EQ(TextOf("first/label"), "Lentera");
  Click("menu/second");
  EXPECT_TRUE(calls.empty());
}

TEST_F(ModScreensTest, CloseLeavesTheList) {
  Click("menu/close");
  EXPECT_EQ(calls, (Calls{"click", "HideModSelectionMenu"}));
}

TEST_F(ModScreensTest, InstallButtonsAskForTheVersionsPopupWithThisScreensMod) {
  Click("two/auto");
  Click("two/manual");
  Click("three/auto");
  Click("three/manual");
  EXPECT_EQ(calls, (Calls{"click", "ShowSupportedVersionsPopup auto=1 id=1 noWarning=0",
                          "click", "ShowSupportedVersionsPopup auto=0 id=1 noWarning=0",
                          "click", "ShowSupportedVersionsPopup auto=1 id=2 noWarning=1",
                          "click", "ShowSupportedVersionsPopup auto=0 id=2 noWarning=1"}));
}

TEST_F(ModScreensTest, InstallButtonsDoNothingWhileTheScreenAnimates) {
  Get<BasePopup>("animated")->Show();
  host.RunFor(0.2);
  Click("animated/auto");
  Click("animated/manual");
  EXPECT_TRUE(calls.empty());
  host.RunFor(0.4);
  Click("animated/auto");
  EXPECT_EQ(calls, (Calls{"click", "ShowSupportedVersionsPopup auto=1 id=0 noWarning=0"}));
}

TEST_F(ModScreensTest, PagerButtonsFollowTheCentredPanel) {
  // Previous starts off; next as authored.
  EXPECT_FALSE(Interactable("two/previous"));
  EXPECT_TRUE(Interactable("two/next"));
  struct Step {
    const char* screen;
    int panel;
    bool previous, next;
  } steps[] = {
      {"two", 1, true, false}, {"two", 0, false, true},
      {"three", 1, true, true}, {"three", 2, true, false}, {"three", 0, false, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.screen) + " panel " + std::to_string(s.panel));
    Pager(s.screen)->GoToPanel(s.panel, false);
    EXPECT_EQ(Interactable(std::string(s.screen) + "/previous"), s.previous);
    EXPECT_EQ(Interactable(std::string(s.screen) + "/next"), s.next);
  }
}

TEST_F(ModScreensTest, ThePagerMovesOnItsButtonsAndTheScreenKeepsTheirStatesInStep) {
  Click("three/previous");  // off on the first panel
  host.RunFor(0.5);
  EXPECT_EQ(Pager("three")->CenteredPanel(), 0);
  for (int expected : {1, 2, 2}) {
    Click("three/next");
    host.RunFor(0.5);
    EXPECT_EQ(Pager("three")->CenteredPanel(), expected);
  }
  EXPECT_TRUE(Interactable("three/previous"));
  EXPECT_FALSE(Interactable("three/next"));
  Click("three/previous");
  host.RunFor(0.5);
  EXPECT_EQ(Pager("three")->CenteredPanel(), 1);
  EXPECT_TRUE(Interactable("three/next"));
}

TEST_F(ModScreensTest, ALanguageChangeRestacksTheDescriptionText) {
  auto* block = Get<Engine::Text>("two/content/block");
  host.RunFrame();
  float before = Get<Engine::RectTransform>("two/content/block")->rect().height;
  // A much longer text, measured here only because the screen re-runs its layout.
  std::string longText;
  for (int i = 0; i < 60; ++i) longText += "lanterns ";
  block->SetText(longText);
  Language::LanguagePopup::OnLanguageChanged.Invoke();
  EXPECT_GT(Get<Engine::RectTransform>("two/content/block")->rect().height, before);
}

TEST_F(ModScreensTest, ADestroyedDescriptionNoLongerListens) {
  auto* screen = Get<Quillfen::DescriptionPopup>("two");
  host.DestroyImmediate(screen);
  EXPECT_EQ(Pager("two")->onPanelCentered.Count(), 0u);
  for (const char* button : {"two/auto", "two/manual", "two/close"}) EXPECT_EQ(Get<Engine::Button>(button)->onClick.Count(), 0u);
  size_t listeners = Language::LanguagePopup::OnLanguageChanged.Count();
  SwitchLanguage("Russian");  // would reach the destroyed screen's layout otherwise
  EXPECT_EQ(Language::LanguagePopup::OnLanguageChanged.Count(), listeners);
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(ModScreensTest, DescriptionCloseClicksAndGoesBack) {
  Click("two/close");
  EXPECT_EQ(calls, (Calls{"click", "HideDescriptionScreen"}));
}
