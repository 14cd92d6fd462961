#include "ads/AdScreenComponents.h"
#include "ads/ConsentPage.h"
#include "ads/WatchAdPopup.h"
#include "support/ServiceFakes.h"
#include "ui/UiAppTest.h"

namespace {

const char* kScreens = R"(
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "consent", "components": [{"type": "ConsentPage",
        "admobToggle": "consent/admob", "unityAdsToggle": "consent/unity", "settingsButton": "consent/settings",
        "acceptButton": "consent/accept", "admobPolicyButton": "consent/admobPolicy", "unityPolicyButton": "consent/unityPolicy",
        "mainSubPage": "consent/main", "settingsSubPage": "consent/switches", "settingsTextHeader": "consent/header"}],
     "children": [
       {"name": "main"}, {"name": "switches"}, {"name": "header"},
       {"name": "admob", "components": [{"type": "Image"}, {"type": "Toggle", "isOn": true}]},
       {"name": "unity", "components": [{"type": "Image"}, {"type": "Toggle", "isOn": false}]},
       {"name": "settings", "components": [{"type": "Image"}, {"type": "Button"}]},
       {"name": "accept", "components": [{"type": "Image"}, {"type": "Button"}]},
       {"name": "admobPolicy", "components": [{"type": "Image"}, {"type": "Button"}]},
       {"name": "unityPolicy", "components": [{"type": "Image"}, {"type": "Button"}]}]},
    {"name": "watchAd", "components": [{"type": "WatchAdPopup", "yesButton": "watchAd/yes", "noButton": "watchAd/no"}],
     "children": [
       {"name": "yes", "components": [{"type": "Image"}, {"type": "Button"}]},
       {"name": "no", "components": [{"type": "Image"}, {"type": "Button"}]}]}
  ]})";

class OpenRecorder : public Engine::IUrlOpener {
 public:
  bool OpenUrl(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

class AdScreensTest : public UiAppTest {
 protected:
  void SetUp() override {
    Quillfen::RegisterAdScreenComponents(registry);
    Engine::Application::Facts().urlOpener = opener;
    Load(kScreens);
    Locator::Instance().Register<Quillfen::IWindowsManager>(windows);
    Locator::Instance().Register<Quillfen::IAdsManager>(ads);
    host.RunFrame();
  }
  void Click(const std::string& path) { Get<Engine::Button>(path)->Press(); }
  bool Active(const std::string& path) { return Find(path)->activeSelf(); }

  std::shared_ptr<QfTest::RecordingWindowsManager> windows = std::make_shared<QfTest::RecordingWindowsManager>();
  std::shared_ptr<QfTest::FakeAdsManager> ads = [] {
    auto a = std::make_shared<QfTest::FakeAdsManager>();
    a->holdRewarded = true;
    return a;
  }();
  std::shared_ptr<OpenRecorder> opener = std::make_shared<OpenRecorder>();
};

}  // namespace

TEST_F(AdScreensTest, AcceptingUntouchedSwitchesStoresTheirAuthoredPositionsAndLeaves) {
  Click("consent/accept");
  EXPECT_EQ(ads->calls, (std::vector<std::string>{"admob 1", "unity 0"}));
  EXPECT_EQ(windows->calls, std::vector<std::string>{"HideConsentPage"});
  EXPECT_TRUE(log.Contains(" CS ACCEPT"));
}

TEST_F(AdScreensTest, AcceptFromTheSettingsSubPageWorksTheSame) {
  Click("consent/settings");
  ASSERT_TRUE(Active("consent/switches"));
  Click("consent/accept");
  EXPECT_EQ(ads->calls, (std::vector<std::string>{"admob 1", "unity 0"}));
  EXPECT_EQ(windows->calls, std::vector<std::string>{"HideConsentPage"});
}

TEST_F(AdScreensTest, EachSwitchChangeIsStoredAtOnceAndAcceptStoresTheFinalPositions) {
  auto* unity = Get<Engine::Toggle>("consent/unity");
  unity->SetIsOn(true);
  unity->SetIsOn(false);
  Click("consent/accept");
  EXPECT_EQ(ads->calls, (std::vector<std::string>{"unity 1", "unity 0", "admob 1", "unity 0"}));
}

TEST_F(AdScreensTest, SettingsSwitchesSubPagesAndBackAgain) {
  EXPECT_TRUE(Active("consent/main"));
  EXPECT_FALSE(Active("consent/switches"));
  EXPECT_FALSE(Active("consent/header"));
  Click("consent/settings");
  EXPECT_FALSE(Active("consent/main"));
  EXPECT_TRUE(Active("consent/switches"));
  EXPECT_TRUE(Active("consent/header"));
  Click("consent/settings");
  EXPECT_TRUE(Active("consent/main"));
  EXPECT_FALSE(Active("consent/switches"));
  EXPECT_FALSE(Active("consent/header"));
  int settingsLines = 0;
  for (const auto& m : log.Messages(Engine::LogLevel::Info)) settingsLines += m == " CS SETTINGS";
  EXPECT_EQ(settingsLines, 2);
}

TEST_F(AdScreensTest, PolicyButtonsOpenTheNetworksPages) {
  Click("consent/admobPolicy");
  Click("consent/unityPolicy");
  ASSERT_EQ(opener->opened.size(), 2u);
  EXPECT_TRUE(opener->opened[0].starts_with("https://"));
  EXPECT_NE(opener->opened[0], opener->opened[1]);
}

TEST_F(AdScreensTest, YesHidesThePopupThenOpensTheModListOnEitherOutcome) {
  for (bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds ? "result" : "failure");
    windows->calls.clear();
    ads->calls.clear();
    ads->rewardFails = !succeeds;
    int clicksBefore = sounds->clicks;
    Click("watchAd/yes");
    EXPECT_EQ(sounds->clicks, clicksBefore + 1);
    EXPECT_EQ(windows->calls, std::vector<std::string>{"HideWatchAdPopup"});
    EXPECT_EQ(ads->calls, std::vector<std::string>{"rewarded"});
    ads->FinishRewarded();
    EXPECT_EQ(windows->calls, (std::vector<std::string>{"HideWatchAdPopup", "ShowModSelectionMenu"}));
  }
}

TEST_F(AdScreensTest, NoHidesThePopupAndRequestsNoAd) {
  Click("watchAd/no");
  EXPECT_EQ(sounds->clicks, 1);
  EXPECT_EQ(windows->calls, std::vector<std::string>{"HideWatchAdPopup"});
  EXPECT_TRUE(ads->calls.empty());
}

TEST_F(AdScreensTest, TheModListStillOpensWhenTheAdEndsAfterThePopupIsGone) {
  Click("watchAd/yes");
  host.DestroyImmediate(Find("watchAd"));
  ads->FinishRewarded();
  EXPECT_EQ(windows->calls, (std::vector<std::string>{"HideWatchAdPopup", "ShowModSelectionMenu"}));
}
