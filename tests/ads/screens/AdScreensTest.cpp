#include "ads/AdScreenComponents.h"
#include "ads/ConsentPage.h"
#include "ads/WatchAdPopup.h"
#include "ui/UiAppTest.h"

namespace {

class RecordingAds : public Engine::Object, public Quillfen::IAdsManager {
 public:
  std::vector<std::string> calls;
  bool rewardSucceeds = true;
  bool IsAdmobReady() const override { return false; }
  void IsAdmobReady(bool) override {}
  void IsPersonalizeAdsAdmob(bool v) override { calls.push_back(std::string("admob ") + (v ? "1" : "0")); }
  void IsPersonalizeAdsUnity(bool v) override { calls.push_back(std::string("unity ") + (v ? "1" : "0")); }
  bool NeedShowConsentPage() const override { return true; }
  std::shared_ptr<Quillfen::AdmobKeysConfigModel> AdmobConfigModel() const override { return nullptr; }
  void AdmobConfigModel(std::shared_ptr<Quillfen::AdmobKeysConfigModel>) override {}
  Quillfen::BannerShown CurrentBanner() const override { return Quillfen::BannerShown::None; }
  void CurrentBanner(Quillfen::BannerShown) override {}
  float PopupDelay() const override { return 0; }
  void ShowBanner() override {}
  void CreateAndLoadInterstitial() override {}
  void ShowAdmobInterstitial(Callback c) override { if (c) c(); }
  void LoadAdmobInterstitial(bool, Callback c) override { if (c) c(); }
  void ShowRewardedAdsCombined(Callback onResult, Callback onFail) override {
    calls.push_back("rewarded");
    pendingResult = rewardSucceeds ? onResult : onFail;
  }
  Callback pendingResult;
};

class RecordingWindows : public Engine::Object, public Quillfen::IWindowsManager {
 public:
  std::vector<std::string> calls;
  void ShowLanguageScreen() override {}
  void HideLanguageScreen() override {}
  void ShowConsentPage() override {}
  void HideConsentPage() override { calls.push_back("HideConsentPage"); }
  void ShowPolicyScreen(Callback) override {}
  void HidePolicyScreen(bool) override {}
  void ShowDescriptionScreen(int) override {}
  void HideDescriptionScreen() override {}
  void ShowStartMenu() override {}
  void ShowHelpScreen() override {}
  void HideHelpScreen(bool) override {}
  void ShowSavingPopup() override {}
  void HideSavingPopup() override {}
  void ShowSaveResultPopup(Quillfen::SaveStatus) override {}
  void HideSaveResultPopup() override {}
  void ShowWatchAdPopup() override {}
  void HideWatchAdPopup() override { calls.push_back("HideWatchAdPopup"); }
  void ShowDisclaimerScreen(Callback) override {}
  void HideDisclaimerScreen(bool) override {}
  void ShowInstallMinecraftPopup() override {}
  void HideInstallMinecraftPopup() override {}
  void ShowPrevious() override {}
  void HidePrevious() override {}
  void ShowSupportedVersionsPopup(Quillfen::SupportedVersionsPopupModel) override {}
  void HideSupportedVersionsPopup() override {}
  void ShowModSelectionMenu() override { calls.push_back("ShowModSelectionMenu"); }
  void HideModSelectionMenu() override {}
};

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
  void TearDown() override { Engine::Application::Facts().urlOpener = nullptr; }
  void Click(const std::string& path) { Get<Engine::Button>(path)->Press(); }
  bool Active(const std::string& path) { return Find(path)->activeSelf(); }

  std::shared_ptr<RecordingWindows> windows = std::make_shared<RecordingWindows>();
  std::shared_ptr<RecordingAds> ads = std::make_shared<RecordingAds>();
  std::shared_ptr<OpenRecorder> opener = std::make_shared<OpenRecorder>();
};

}  // namespace

TEST_F(AdScreensTest, AcceptingUntouchedSwitchesStoresTheirAuthoredPositionsAndLeaves) {
  Click("consent/accept");
  EXPECT_EQ(ads->calls, (std::vector<std::string>{"admob 1", "unity 0"}));
  EXPECT_EQ(windows->calls, std::vector<std::string>{"HideConsentPage"});
  EXPECT_TRUE(log.Contains(" CS ACCEPT"));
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
    ads->rewardSucceeds = succeeds;
    int clicksBefore = sounds->clicks;
    Click("watchAd/yes");
    EXPECT_EQ(sounds->clicks, clicksBefore + 1);
    EXPECT_EQ(windows->calls, std::vector<std::string>{"HideWatchAdPopup"});
    EXPECT_EQ(ads->calls, std::vector<std::string>{"rewarded"});
    ads->pendingResult();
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
  ads->pendingResult();
  EXPECT_EQ(windows->calls, (std::vector<std::string>{"HideWatchAdPopup", "ShowModSelectionMenu"}));
}
