#include "FakeServices.h"
#include "LocalizationFixture.h"
#include "localization/LanguageDropdown.h"
#include "localization/LanguagePopup.h"
#include "localization/LocalizationComponents.h"
#include "platform/scene/SceneLoader.h"
#include "platform/widgets/Dropdown.h"
#include "platform/widgets/WidgetComponents.h"

using Engine::SystemLanguage;
using Language::LanguagePopup;

namespace {

// The language screen as a scene authors it: three language buttons with a check mark each, and
// OK. The English check mark starts shown, the other two hidden.
const char* kPopupScene = R"({
  "objects": [{ "name": "Canvas", "components": [{ "type": "Canvas" }], "children": [
    { "name": "languageScreen",
      "components": [{ "type": "LanguagePopup",
        "enButton": "languageScreen/enButton", "ruButton": "languageScreen/ruButton",
        "idButton": "languageScreen/idButton", "okButton": "languageScreen/okButton",
        "enButtonCheck": "enButton/check", "ruButtonCheck": "ruButton/check", "idButtonCheck": "idButton/check" }],
      "children": [
        { "name": "enButton", "components": [{ "type": "Image" }, { "type": "Button" }],
          "children": [{ "name": "check", "components": [{ "type": "Image" }] }] },
        { "name": "ruButton", "components": [{ "type": "Image" }, { "type": "Button" }],
          "children": [{ "name": "check", "active": false, "components": [{ "type": "Image" }] }] },
        { "name": "idButton", "components": [{ "type": "Image" }, { "type": "Button" }],
          "children": [{ "name": "check", "active": false, "components": [{ "type": "Image" }] }] },
        { "name": "okButton", "components": [{ "type": "Image" }, { "type": "Button" }] }
      ] },
    { "name": "languages", "components": [{ "type": "Dropdown" }, { "type": "LanguageDropdown" }] }
  ] }]
})";

class LanguagePopupTest : public LocalizationTest {
 protected:
  // Loads the phrase table and the screen, registers the services, and runs the first frame.
  void Open(const char* phrases = kTestPhrases) {
    LoadPhrases(phrases);
    services.Register();
    Engine::TypeRegistry registry;
    Engine::RegisterWidgetComponents(registry);
    Language::RegisterLocalizationComponents(registry);
    Engine::SceneLoader(registry, QF_SOURCE_DIR "/assets").LoadText(*host, kPopupScene, "popup scene");
    screen = One("languageScreen");
    popup = screen->GetComponent<LanguagePopup>();
    LanguagePopup::OnLanguageChanged.AddListener([this] {
      notifications.push_back(Engine::PhraseTable::Shared().CurrentLanguage() + " at frame " +
                              std::to_string(Engine::Time::frameCount()));
    });
    services.windows->onHideLanguageScreen = [this] { screen->SetActive(false); };
    host->RunFrame();
  }
  Engine::GameObject* One(const std::string& path) {
    auto found = host->FindByPath(path);
    EXPECT_EQ(found.size(), 1u) << path;
    return found.empty() ? nullptr : found[0];
  }
  void Tap(const std::string& button) { One("languageScreen/" + button)->GetComponent<Engine::Button>()->Press(); }
  // Which check marks are shown, in the order en, ru, id.
  std::string Checks() {
    std::string out;
    for (const char* b : {"enButton/check", "ruButton/check", "idButton/check"}) out += One(b)->activeSelf() ? "1" : "0";
    return out;
  }
  uint64_t Frame() const { return Engine::Time::frameCount(); }

  FakeServices services;
  Engine::GameObject* screen = nullptr;
  LanguagePopup* popup = nullptr;
  std::vector<std::string> notifications;
};

}  // namespace

TEST_F(LanguagePopupTest, EachLanguageButtonSwitchesTheTableAndTheCheckMarksOnlyIndonesianIsSilent) {
  Open();
  EXPECT_EQ(Checks(), "100");
  struct Case {
    const char* button;
    const char* language;
    const char* checks;
    int clicks;
  } cases[] = {
      {"ruButton", "Russian", "010", 1},
      {"idButton", "Indonesian", "001", 0},
      {"enButton", "English", "100", 1},
  };
  for (const auto& c : cases) {
    int before = services.sounds->clicks;
    Tap(c.button);
    EXPECT_EQ(Engine::PhraseTable::Shared().CurrentLanguage(), c.language) << c.button;
    EXPECT_EQ(Checks(), c.checks) << c.button;
    EXPECT_EQ(services.sounds->clicks - before, c.clicks) << c.button;
    host->RunFor(0.1);
  }
  EXPECT_EQ(notifications.size(), 3u);
  EXPECT_EQ(services.windows->calls.size(), 0u);
}

TEST_F(LanguagePopupTest, TheNotificationComesAThirtiethOfASecondLaterAsASinglePrecisionDelay) {
  Open();
  Tap("ruButton");
  uint64_t tapped = Frame();
  // At 60 frames a second two frames are exactly 1/30 s, and the delay, 1/30 rounded to a float
  // (0.033333335), is a hair longer: it ends in the third frame.
  host->RunFrames(2);
  EXPECT_TRUE(notifications.empty());
  host->RunFrame();
  EXPECT_EQ(notifications, (std::vector<std::string>{"Russian at frame " + std::to_string(tapped + 3)}));
}

TEST_F(LanguagePopupTest, AtThirtyFramesASecondTheFloatDelayTakesTwoFrames) {
  UseFrameStep(1.0 / 30);
  Open();
  Tap("idButton");
  host->RunFrame();
  EXPECT_TRUE(notifications.empty());
  host->RunFrame();
  EXPECT_EQ(notifications.size(), 1u);
}

TEST_F(LanguagePopupTest, TappingTheCurrentLanguageStillNotifiesButTheTableIgnoresIt) {
  Open();
  prefs.DeleteAll();
  Tap("enButton");
  host->RunFor(0.1);
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_EQ(notifications[0].substr(0, 7), "English");
  EXPECT_FALSE(prefs.HasKey("phrases.currentLanguage"));  // no change was stored
}

TEST_F(LanguagePopupTest, TwoTapsWithinAThirtiethOfASecondNotifyTwice) {
  Open();
  Tap("ruButton");
  host->RunFrame();
  Tap("idButton");
  host->RunFor(0.1);
  ASSERT_EQ(notifications.size(), 2u);
  // Both listeners read the table when they run: by then it is Indonesian for the second one.
  EXPECT_EQ(notifications[1].substr(0, 10), "Indonesian");
}

// OK before the notification's delay is over closes the popup, which would drop it: the screens
// would stay in the old language. The pending notification is raised as the popup closes, once.
TEST_F(LanguagePopupTest, OkWithinAThirtiethOfASecondRaisesThePendingNotificationAsThePopupCloses) {
  Open();
  Tap("ruButton");
  const uint64_t tapped = Engine::Time::frameCount();
  Tap("okButton");
  EXPECT_EQ(services.windows->calls, (std::vector<std::string>{"HideLanguageScreen"}));
  EXPECT_EQ(services.sounds->clicks, 1);  // OK plays no click
  EXPECT_EQ(notifications, (std::vector<std::string>{"Russian at frame " + std::to_string(tapped)}));
  host->RunFor(0.5);
  EXPECT_EQ(notifications.size(), 1u) << "the delayed one does not come again";
  EXPECT_EQ(Engine::PhraseTable::Shared().CurrentLanguage(), "Russian");
  Tap("okButton");
  EXPECT_EQ(notifications.size(), 1u) << "OK with nothing pending raises nothing";
}

TEST_F(LanguagePopupTest, ALanguageNameOutsideTheThreeLeavesTheCheckMarksAsAuthored) {
  Engine::PhraseTable::Settings german;
  german.startLanguage = "German";
  Engine::PhraseTable::Shared().SetSettings(german);
  Engine::Application::Facts().systemLanguage = SystemLanguage::German;
  Open("key,German,English,Russian,Indonesian\nok,OK,OK,ОК,Oke\n");
  ASSERT_EQ(Engine::PhraseTable::Shared().CurrentLanguage(), "German");
  EXPECT_EQ(Checks(), "100");
  Tap("idButton");
  EXPECT_EQ(Checks(), "001");
  Engine::PhraseTable::Shared().SetCurrentLanguage("German");
  popup->UpdateLangButton();
  EXPECT_EQ(Checks(), "001");
}

TEST_F(LanguagePopupTest, TheTwoLanguageStatesMoveIndependently) {
  Open();
  Language::NowLanguage& now = Language::NowLanguage::Instance();  // made by the dropdown
  ASSERT_EQ(now.Language(), SystemLanguage::English);

  Tap("ruButton");
  host->RunFor(0.1);
  EXPECT_EQ(Engine::PhraseTable::Shared().CurrentLanguage(), "Russian");
  EXPECT_EQ(now.Language(), SystemLanguage::English);
  EXPECT_EQ(prefs.GetInt("Language"), 10);

  One("languages")->GetComponent<Engine::Dropdown>()->SetValue(2);
  EXPECT_EQ(now.Language(), SystemLanguage::Indonesian);
  EXPECT_EQ(Engine::PhraseTable::Shared().CurrentLanguage(), "Russian");
  EXPECT_EQ(notifications.size(), 1u);  // the dropdown raises no OnLanguageChanged
}

TEST_F(LanguagePopupTest, DestroyingThePopupRemovesItsButtonListeners) {
  Open();
  auto* ru = One("languageScreen/ruButton")->GetComponent<Engine::Button>();
  EXPECT_EQ(ru->onClick.Count(), 1u);
  host->DestroyImmediate(popup);
  for (const char* b : {"enButton", "ruButton", "idButton", "okButton"})
    EXPECT_EQ(One("languageScreen/" + std::string(b))->GetComponent<Engine::Button>()->onClick.Count(), 0u) << b;
  Tap("ruButton");
  EXPECT_EQ(Engine::PhraseTable::Shared().CurrentLanguage(), "English");
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}
