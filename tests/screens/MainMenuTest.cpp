#include "ScreensFixture.h"
#include "packs/IPackWindows.h"
#include "screens/MainMenu.h"

namespace {

using QfScreens::ButtonObject;
using QfScreens::Calls;

// The pack screens' navigation, writing its calls into the test's list.
class RecordingPackWindows : public Engine::Behaviour, public Quillfen::IPackWindows {
 public:
  static void Describe(Engine::FieldBuilder<RecordingPackWindows>&) {}
  void ShowMyPacksScreen() override { calls->push_back("ShowMyPacksScreen"); }
  void MyPacksScreenShown() override {}
  void HideMyPacksScreen() override {}
  void ShowPackDetailsScreen(const Quillfen::PackRow&, const std::vector<Quillfen::PackWorld>&) override {}
  void HidePackDetailsScreen() override {}
  void ShowConfirmPopup(const std::string&, Callback) override {}
  void HideConfirmPopup() override {}
  void ShowWorldPickerPopup(const std::vector<Quillfen::PackWorld>&, std::function<void(const std::string&)>) override {}
  void HideWorldPickerPopup() override {}
  void ShowResultPopup(bool, const std::string&) override {}
  void HideResultPopup() override {}
  Calls* calls = nullptr;
};

std::string MenuScene(bool toggleAuthoredOn) {
  return R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "menu", "components": [{"type": "MainMenu", "withAnimation": true, "animationElements": ["menu/move"],
          "toModDescriptions": "menu/mods", "manualBtn": "menu/manual", "languageBtn": "menu/language",
          "soundBtn": "menu/sound", "privacyBtn": "menu/privacy",
          "ruLangImage": "menu/ru", "enLangImage": "menu/en", "idLangImage": "menu/id", "myPacksBtn": "menu/packs"},
          {"type": "RecordingPackWindows"}],
       "children": [)" + ButtonObject("mods") + ", " + ButtonObject("manual") + ", " + ButtonObject("language") + ", " +
         ButtonObject("privacy") + ", " + ButtonObject("packs") + R"(,
         {"name": "sound", "components": [{"type": "Image"}, {"type": "Toggle", "isOn": )" + (toggleAuthoredOn ? "true" : "false") + R"(}]},
         {"name": "ru", "components": [{"type": "Image"}]},
         {"name": "en", "components": [{"type": "Image"}]},
         {"name": "id", "components": [{"type": "Image"}]},
         {"name": "move", "components": [{"type": "AnimationPositionElement", "target": "menu/ru",
            "animationElementModel": {"animationMode": "Append", "duration": 0.5, "startValue": [0, 0, 0], "endValue": [0, 10, 0]}}]}
       ]}]})";
}

class MainMenuTest : public QfScreens::ScreensTest {
 protected:
  void StartMenu(bool soundOn, bool toggleAuthoredOn) {
    Quillfen::SoundsManager::IsSoundOn(soundOn);
    registry.Register<RecordingPackWindows>();
    Start(MenuScene(toggleAuthoredOn));
    Get<RecordingPackWindows>("menu")->calls = &calls;
  }
  std::string ShownPicture() {
    std::string shown;
    for (const char* name : {"ru", "en", "id"})
      if (Active(std::string("menu/") + name)) shown += (shown.empty() ? "" : "+") + std::string(name);
    return shown;
  }
  int StoredSound() { return prefs.GetInt("sound", -1); }
};

}  // namespace

TEST_F(MainMenuTest, EachButtonClicksThenAsksForItsScreen) {
  StartMenu(true, true);
  Click("menu/mods");
  Click("menu/manual");
  Click("menu/language");
  Click("menu/privacy");
  Click("menu/packs");
  EXPECT_EQ(calls, (Calls{"click", "ShowWatchAdPopup", "click", "ShowHelpScreen", "click", "ShowLanguageScreen", "click",
                          "ShowPolicyScreen", "click", "ShowMyPacksScreen"}));
}

TEST_F(MainMenuTest, ButtonsIgnoreTwoFingerTapsAndTapsDuringTheEntrance) {
  StartMenu(true, true);
  Fingers(2);
  for (const char* b : {"menu/mods", "menu/manual", "menu/language", "menu/privacy", "menu/packs"}) Click(b);
  EXPECT_TRUE(calls.empty());
  Fingers(1);
  Get<BasePopup>("menu")->Show();
  host.RunFor(0.3);
  for (const char* b : {"menu/mods", "menu/manual", "menu/language", "menu/privacy", "menu/packs"}) Click(b);
  EXPECT_TRUE(calls.empty());
  host.RunFor(0.3);
  Click("menu/manual");
  EXPECT_EQ(calls, (Calls{"click", "ShowHelpScreen"}));
}

TEST_F(MainMenuTest, SwitchingSoundStoresItAndClicksOnlyWhenItGoesOn) {
  StartMenu(true, true);
  auto* toggle = Get<Engine::Toggle>("menu/sound");
  Fingers(2);  // not checked by the switch
  toggle->SetIsOn(false);
  EXPECT_FALSE(Quillfen::SoundsManager::IsSoundOn());
  EXPECT_EQ(StoredSound(), 0);
  EXPECT_TRUE(calls.empty());
  toggle->SetIsOn(true);
  EXPECT_EQ(StoredSound(), 1);
  EXPECT_EQ(calls, Calls{"click"});
}

struct SoundCase {
  bool soundOn, authoredOn, clicked;
};

class MainMenuSoundTest : public MainMenuTest, public ::testing::WithParamInterface<SoundCase> {};

// A switch authored in the other position is set before the first frame, which runs the handler:
// "sound" is written again with the same value, and a click is heard when sound is on.
TEST_P(MainMenuSoundTest, TheSwitchTakesTheSoundStateBeforeTheFirstFrame) {
  const SoundCase& c = GetParam();
  StartMenu(c.soundOn, c.authoredOn);
  EXPECT_EQ(Get<Engine::Toggle>("menu/sound")->isOn(), c.soundOn);
  EXPECT_EQ(Quillfen::SoundsManager::IsSoundOn(), c.soundOn);
  EXPECT_EQ(StoredSound(), c.soundOn ? 1 : 0);
  EXPECT_EQ(calls, c.clicked ? Calls{"click"} : Calls{});
}

INSTANTIATE_TEST_SUITE_P(AuthoredStates, MainMenuSoundTest,
                         ::testing::Values(SoundCase{true, false, true}, SoundCase{false, true, false},
                                           SoundCase{true, true, false}, SoundCase{false, false, false}));

TEST_F(MainMenuTest, TheLanguagePictureFollowsThePhraseTable) {
  StartMenu(true, true);
  EXPECT_EQ(ShownPicture(), "en");  // no language set yet
  LoadPhrases();
  struct Case {
    const char* language;
    const char* shown;
  } cases[] = {{"Indonesian", "id"}, {"Russian", "ru"}, {"English", "en"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SwitchLanguage(c.language);
    EXPECT_EQ(ShownPicture(), c.shown);
  }
}

TEST_F(MainMenuTest, ThePictureChangesWhenTheLanguageEventFiresNotBefore) {
  LoadPhrases();
  StartMenu(true, true);
  ASSERT_EQ(ShownPicture(), "en");
  Engine::PhraseTable::Shared().SetCurrentLanguage("Indonesian");
  EXPECT_EQ(ShownPicture(), "en");
  Language::LanguagePopup::OnLanguageChanged.Invoke();
  EXPECT_EQ(ShownPicture(), "id");
}

TEST_F(MainMenuTest, ADestroyedMenuLeavesNoListeners) {
  StartMenu(true, true);
  size_t languageListeners = Language::LanguagePopup::OnLanguageChanged.Count();
  host.DestroyImmediate(Get<Quillfen::MainMenu>("menu"));
  EXPECT_EQ(Language::LanguagePopup::OnLanguageChanged.Count(), languageListeners - 1);
  for (const char* b : {"menu/mods", "menu/manual", "menu/language", "menu/privacy"}) EXPECT_EQ(Get<Engine::Button>(b)->onClick.Count(), 0u);
  EXPECT_EQ(Get<Engine::Toggle>("menu/sound")->onValueChanged.Count(), 0u);
}
