#include <optional>


#include "ads/manager/AdsFixture.h"

using Quillfen::AppCore;
using Quillfen::BannerShown;

// ------------------------------------------------------------------ consent

struct ConsentCase {
  std::optional<std::string> npa;
  std::optional<std::string> unity;
  bool needPage;
  std::string requestNpa;
  std::string unityConsent;
};

TEST_F(AdsTest, StoredConsentIsReadAtCreationAndDecidesTheConsentPage) {
  const ConsentCase cases[] = {
      {std::nullopt, std::nullopt, true, "1", "false"},
      {"0", std::nullopt, true, "0", "false"},
      {std::nullopt, "true", true, "1", "true"},
      {"0", "true", false, "0", "true"},
      {"1", "false", false, "1", "false"},
      {"yes", "TRUE", false, "1", "false"},  // only exactly "0" and "true" count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("npa={} unity={}", c.npa.value_or("(none)"), c.unity.value_or("(none)")));
    ClearAll();
    prefs.DeleteAll();
    if (c.npa) prefs.SetString("IsAdmobNpa", *c.npa);
    if (c.unity) prefs.SetString("IsUnityAdsConsent", *c.unity);
    Start();
    EXPECT_EQ(ads->NeedShowConsentPage(), c.needPage);
    EXPECT_EQ(Engine::TestAdNetwork::Count("VideoAds", "metadata", "gdpr consent=" + c.unityConsent), 1);
    EXPECT_EQ(Engine::TestAdNetwork::Count("VideoAds", "metadata", "privacy consent=" + c.unityConsent), 1);
    RunUntilReady();
    EXPECT_EQ(AdKitLoads("interstitial unit=inter-unit npa=" + c.requestNpa), 1);
    EXPECT_EQ(AdKitLoads("rewarded unit=rewarded-unit npa=" + c.requestNpa), 1);
  }
}

TEST_F(AdsTest, ConsentChoicesAreStoredAtOnceAndApplyToLaterRequests) {
  Start();
  RunUntilReady();
  ads->IsPersonalizeAdsAdmob(true);
  EXPECT_EQ(prefs.GetString("IsAdmobNpa"), "0");
  EXPECT_FALSE(prefs.IsDirty()) << "saved at once";
  EXPECT_TRUE(ads->NeedShowConsentPage()) << "only one choice stored";
  ads->ShowBanner();
  host.RunFrames(2);
  EXPECT_EQ(AdKitLoads("banner unit=banner-unit npa=0"), 1);

  ads->IsPersonalizeAdsAdmob(false);
  EXPECT_EQ(prefs.GetString("IsAdmobNpa"), "1");
  ads->IsPersonalizeAdsUnity(true);
  EXPECT_EQ(prefs.GetString("IsUnityAdsConsent"), "true");
  EXPECT_EQ(Engine::VideoAds::MetaData("gdpr").at("consent"), "true");
  EXPECT_EQ(Engine::VideoAds::MetaData("privacy").at("consent"), "true");
  ads->IsPersonalizeAdsUnity(false);
  EXPECT_EQ(prefs.GetString("IsUnityAdsConsent"), "false");
  EXPECT_EQ(Engine::TestAdNetwork::Count("VideoAds", "metadata"), 6) << "both categories, at creation and per change";
  EXPECT_FALSE(ads->NeedShowConsentPage());
  ads->ShowBanner();
  host.RunFrames(2);
  EXPECT_EQ(AdKitLoads("banner unit=banner-unit npa=1"), 1);
}

// ------------------------------------------------------------------ start-up

TEST_F(AdsTest, InitializationLoadsTheFirstAdsOnTheMainThreadAfterTheKeysAreKnown) {
  Start();
  ASSERT_NE(ads->AdmobConfigModel(), nullptr);
  EXPECT_EQ(ads->AdmobConfigModel()->BannerId, "banner-unit");
  EXPECT_FALSE(ads->IsAdmobReady());
  EXPECT_TRUE(RunUntil([&] { return ads->IsAdmobReady(); }, 2));
  // The rewarded load starts in the same action; the interstitial one is queued one frame later.
  EXPECT_EQ(AdKitLoads("rewarded"), 1);
  EXPECT_EQ(AdKitLoads("interstitial"), 0);
  host.RunFrame();
  EXPECT_EQ(AdKitLoads("interstitial"), 1);
  EXPECT_TRUE(log.Messages(Engine::LogLevel::Error).empty());
}

TEST_F(AdsTest, AManagerWithoutTheConfigurationReportsItAndStillAnswers) {
  Engine::SceneLoader(registry, QF_SOURCE_DIR "/assets")
      .LoadText(host, R"({"objects": [{"name": "Ads", "components": [{"type": "AdsManager"}]}]})", "no-config");
  ads = host.FindFirstObjectOfType<Quillfen::AdsManager>();
  ASSERT_NE(ads, nullptr);
  EXPECT_TRUE(log.Contains("AdmobKeysInitializer"));
  int calls = 0;
  ads->ShowAdmobInterstitial([&] { ++calls; });
  ads->ShowBanner();
  host.RunFor(2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(AdKitLoads(""), 0) << "nothing is requested before the ad units are known";
}

// ------------------------------------------------------------------ banner

TEST_F(AdsTest, BannerIsReplacedByEachRequestAndReadsNoneUntilItLoads) {
  Start();
  RunUntilReady();
  ads->ShowBanner();
  EXPECT_EQ(AdKitLoads("banner"), 0) << "queued for the next frame";
  ASSERT_TRUE(RunUntil([&] { return ads->CurrentBanner() == BannerShown::AdMob; }, 2));
  auto strips = host.FindByPath("TestBanner", /*includeInactive=*/false);
  ASSERT_EQ(strips.size(), 1u);

  ads->ShowBanner();
  host.RunFrame();
  EXPECT_EQ(Engine::TestAdNetwork::Count("AdKit", "destroy", "banner"), 1) << "the first banner went";
  EXPECT_EQ(ads->CurrentBanner(), BannerShown::None);
  EXPECT_TRUE(RunUntil([&] { return ads->CurrentBanner() == BannerShown::AdMob; }, 2));
  EXPECT_EQ(AdKitLoads("banner"), 2);
}

TEST_F(AdsTest, AFailedBannerIsNotRetriedAndDoesNotSwitchNetworks) {
  Configure([](Engine::TestAdConfig& c) { c.banner.fills = false; });
  Start();
  RunUntilReady();
  ads->ShowBanner();
  host.RunFor(5);
  EXPECT_EQ(ads->CurrentBanner(), BannerShown::None);
  EXPECT_EQ(AdKitLoads("banner"), 1);
  EXPECT_EQ(Engine::TestAdNetwork::Count("VideoAds", "banner-load"), 0);
}

TEST_F(AdsTest, UnityBannerIsUsedWhenSetAndItsFailureIsLogged) {
  Start();
  RunUntilReady();
  ads->CurrentBanner(BannerShown::UnityAds);
  ads->ShowBanner();
  host.RunFor(2);
  EXPECT_EQ(AdKitLoads("banner"), 0);
  EXPECT_EQ(Engine::TestAdNetwork::Count("VideoAds", "banner-show", "Banner_Android"), 1);
  EXPECT_EQ(ads->CurrentBanner(), BannerShown::UnityAds) << "the video banner does not change the state";

  Configure([](Engine::TestAdConfig& c) { c.videoBanner.fills = false; });
  ads->ShowBanner();
  host.RunFor(2);
  auto warnings = log.Messages(Engine::LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "->>>> OnLoadBannerFail reason : No fill");
}

// ------------------------------------------------------------------ interstitial step

TEST_F(AdsTest, InterstitialStepShowsAdmobWhenLoadedAndContinuesWhenItCloses) {
  Start();
  RunUntilReady();
  ASSERT_EQ(AdKitLoads("interstitial"), 1);
  int calls = 0;
  std::thread::id ranOn;
  ads->ShowAdmobInterstitial([&] {
    ++calls;
    ranOn = std::this_thread::get_id();
  });
  EXPECT_EQ(Engine::TestAdScreen::Current(), nullptr) << "the show is queued";
  host.RunFrames(2);
  ASSERT_NE(Engine::TestAdScreen::Current(), nullptr);
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(CloseAd());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ranOn, mainThread);
  EXPECT_EQ(Engine::TestAdNetwork::Count("AdKit", "destroy", "interstitial"), 1) << "the closed ad is destroyed";
  EXPECT_EQ(AdKitLoads("interstitial"), 1) << "none is made in its place";

  // Right after the close: no AdMob show even though the network fills at once; a load starts
  // and the ready Unity Ads interstitial is shown instead.
  Configure([](Engine::TestAdConfig& c) { c.interstitial.latency = 0.01f; });
  int next = 0;
  ads->ShowAdmobInterstitial([&] { ++next; });
  host.RunFrames(3);
  EXPECT_EQ(Engine::TestAdNetwork::Count("AdKit", "show"), 1);
  EXPECT_EQ(AdKitLoads("interstitial"), 2);
  EXPECT_EQ(Engine::TestAdNetwork::Count("VideoAds", "show", "Interstitial_Android"), 1);
  ASSERT_TRUE(CloseAd());
  EXPECT_EQ(next, 1);
}

TEST_F(AdsTest, InterstitialStepFallsBackOnUnityAdsThenContinuesAtOnce) {
  Configure([](Engine::TestAdConfig& c) { c.interstitial.fills = false; });
  Start();
  RunUntilReady();
  int calls = 0;
  ads->ShowAdmobInterstitial([&] { ++calls; });
  host.RunFrames(2);
  ASSERT_NE(Engine::TestAdScreen::Current(), nullptr) << "the Unity Ads interstitial";
  EXPECT_EQ(Engine::TestAdNetwork::Count("VideoAds", "show", "Interstitial_Android"), 1);
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(CloseAd());
  EXPECT_EQ(calls, 1);

  // Unity Ads is not ready again until its reload finishes: the next step continues at once.
  ads->ShowAdmobInterstitial([&] { ++calls; });
  EXPECT_EQ(calls, 2);
  ads->ShowAdmobInterstitial(nullptr);  // nothing pending, nothing ready: nothing happens
  host.RunFor(3);
  EXPECT_EQ(calls, 2) << "no continuation was left behind";
}

TEST_F(AdsTest, OnlyTheLastContinuationRunsWhenTheOpenInterstitialCloses) {
  Start();
  RunUntilReady();
  int first = 0, second = 0;
  ads->ShowAdmobInterstitial([&] { ++first; });
  host.RunFrames(2);
  ASSERT_NE(Engine::TestAdScreen::Current(), nullptr);
  ads->ShowAdmobInterstitial([&] { ++second; });
  host.RunFrames(2);
  ASSERT_TRUE(CloseAd());
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  host.RunFor(1);
  EXPECT_EQ(second, 1) << "run once";
}

TEST_F(AdsTest, AContinuationThatPassesThroughTheStepAgainKeepsItsOwnContinuation) {
  Start();
  RunUntilReady();
  int second = 0;
  ads->ShowAdmobInterstitial([&] { ads->ShowAdmobInterstitial([&] { ++second; }); });
  host.RunFrames(2);
  ASSERT_TRUE(CloseAd());  // AdMob closes; the next step shows the Unity Ads interstitial
  ASSERT_NE(Engine::TestAdScreen::Current(), nullptr);
  EXPECT_EQ(second, 0);
  ASSERT_TRUE(CloseAd());
  EXPECT_EQ(second, 1);
}

TEST_F(AdsTest, AnInterstitialThatFailsToShowStillRunsTheContinuation) {
  Configure([](Engine::TestAdConfig& c) { c.interstitial.showFails = true; });
  Start();
  RunUntilReady();
  int calls = 0;
  ads->ShowAdmobInterstitial([&] { ++calls; });
  host.RunFrames(4);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Engine::TestAdNetwork::Count("AdKit", "destroy", "interstitial"), 1);
}

TEST_F(AdsTest, AShowQueuedBehindAToggleThatDestroysTheAdStillContinues) {
  Start();
  RunUntilReady();
  int calls = 0;
  ads->CreateAndLoadInterstitial();  // queued first: destroys the loaded ad
  ads->ShowAdmobInterstitial([&] { ++calls; });  // still sees it loaded and queues its show
  host.RunFrames(2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Engine::TestAdScreen::Current(), nullptr);
}

// ------------------------------------------------------------------ first-interstitial wait

TEST_F(AdsTest, FirstRunWaitEndsAtTheFirstCheckAfterTheInterstitialLoaded) {
  Start();
  int calls = 0;
  double doneAt = -1;
  ads->LoadAdmobInterstitial(false, [&] {
    ++calls;
    doneAt = host.clock().Time();
  });
  ASSERT_TRUE(RunUntil([&] { return calls > 0; }, 5));
  double loadAt = -1;
  for (const auto& r : Engine::TestAdNetwork::Records())
    if (r.kind == "load" && r.detail.starts_with("interstitial")) loadAt = r.time;
  ASSERT_GE(loadAt, 0);
  double waited = doneAt - loadAt;
  EXPECT_GE(waited, 1.2);
  EXPECT_LE(waited, 1.2 + 0.1 + 2.0 / 60 + 1e-6);
  EXPECT_EQ(Engine::TestAdScreen::Current(), nullptr) << "nothing is shown";
  EXPECT_FALSE(AppCore::IsFirstAdRun());
  host.RunFor(1);
  EXPECT_EQ(calls, 1);
}

TEST_F(AdsTest, FirstRunWithoutAnyFillWaitsForBothNetworksInTurn) {
  Engine::TestAdNetwork::UseProfile(Engine::AdProfile::NoFill);
  Start();
  int calls = 0;
  double doneAt = -1;
  double start = host.clock().Time();
  ads->LoadAdmobInterstitial(true, [&] {
    ++calls;
    doneAt = host.clock().Time();
  });
  host.RunFor(2.9);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(AppCore::IsFirstAdRun()) << "still waiting for AdMob";
  ASSERT_TRUE(RunUntil([&] { return calls > 0; }, 10));
  // 30 pauses of 0.1 s for AdMob, then 30 more for Unity Ads; each pause ends at the first frame
  // after 0.1 s (at most one frame of 1/60 s later).
  EXPECT_GE(doneAt - start, 6.0 - 1e-6);
  EXPECT_LE(doneAt - start, 6.0 + 60.0 / 60 + 1e-6);
  EXPECT_FALSE(AppCore::IsFirstAdRun());
  EXPECT_EQ(Engine::TestAdScreen::Current(), nullptr);
  EXPECT_EQ(Engine::TestAdNetwork::Count("VideoAds", "show"), 0);
}

TEST_F(AdsTest, FirstRunWaitEndsWhenUnityAdsIsReadyAfterAdmobGaveUp) {
  Configure([](Engine::TestAdConfig& c) { c.interstitial.fills = false; });
  Start();
  RunUntilReady();  // Unity Ads is ready by now
  int calls = 0;
  double start = host.clock().Time(), doneAt = -1;
  ads->LoadAdmobInterstitial(true, [&] {
    ++calls;
    doneAt = host.clock().Time();
  });
  ASSERT_TRUE(RunUntil([&] { return calls > 0; }, 10));
  EXPECT_GE(doneAt - start, 3.0 - 1e-6);
  EXPECT_LE(doneAt - start, 3.5);
  EXPECT_EQ(Engine::TestAdScreen::Current(), nullptr) << "the first run never shows, whatever withShow says";
  EXPECT_FALSE(AppCore::IsFirstAdRun());
}

TEST_F(AdsTest, LaterWaitsContinueAtOnceOfflineAndShowWhenLoaded) {
  Start();
  RunUntilReady();
  AppCore::IsFirstAdRun(false);
  int calls = 0;
  ads->LoadAdmobInterstitial(true, [&] { ++calls; });
  EXPECT_EQ(calls, 1) << "offline after the first run";
  EXPECT_EQ(Engine::TestAdScreen::Current(), nullptr);

  AppCore::InternetAvailableHandler(true);
  ads->LoadAdmobInterstitial(true, [&] { ++calls; });
  host.RunFrames(2);
  ASSERT_NE(Engine::TestAdScreen::Current(), nullptr) << "the loaded AdMob interstitial";
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(CloseAd());
  EXPECT_EQ(calls, 2);

  // AdMob slot empty now; Unity Ads ready, but without withShow the wait continues at once.
  ads->LoadAdmobInterstitial(false, [&] { ++calls; });
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(Engine::TestAdScreen::Current(), nullptr);
}

// ------------------------------------------------------------------ rewarded

struct RewardedCase {
  const char* name;
  bool admobFills;
  bool unityFills;
  bool unityShowFails;
  bool admobShowFails;
  bool watchToTheEnd;  // else closed at once
  int results;
  int failures;
};

TEST_F(AdsTest, CombinedRewardedFlowReportsResultOrFailure) {
  const RewardedCase cases[] = {
      {"AdMob, reward earned", true, true, false, false, true, 1, 0},
      {"AdMob, closed before the reward", true, true, false, false, false, 0, 0},
      {"Unity Ads, completed", false, true, false, false, true, 1, 0},
      {"Unity Ads, skipped", false, true, false, false, false, 0, 1},
      {"Unity Ads, show fails", false, true, true, false, true, 1, 0},
      {"AdMob fails to show", true, false, false, true, true, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearAll();
    Configure([&](Engine::TestAdConfig& config) {
      config.rewarded.fills = c.admobFills;
      config.rewarded.showFails = c.admobShowFails;
      config.videoRewarded.fills = c.unityFills;
      config.videoInterstitial.fills = c.unityFills;
      config.videoRewarded.showFails = c.unityShowFails;
      config.rewardSeconds = 2;
    });
    Start();
    RunUntilReady();
    int results = 0, failures = 0;
    std::thread::id ranOn;
    ads->ShowRewardedAdsCombined(
        [&] {
          ++results;
          ranOn = std::this_thread::get_id();
        },
        [&] {
          ++failures;
          ranOn = std::this_thread::get_id();
        });
    host.RunFrames(3);
    if (Engine::TestAdScreen::Current()) {
      if (c.watchToTheEnd) host.RunFor(2.2);
      ASSERT_TRUE(CloseAd());
    }
    host.RunFor(0.5);
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(failures, c.failures);
    if (results + failures > 0) {
      EXPECT_EQ(ranOn, mainThread);
    }
  }
}

TEST_F(AdsTest, CombinedRewardedFlowWithNothingReadyFailsBeforeItReturns) {
  Engine::TestAdNetwork::UseProfile(Engine::AdProfile::NoFill);
  Start();
  RunUntilReady();
  int results = 0, failures = 0;
  ads->ShowRewardedAdsCombined([&] { ++results; }, [&] { ++failures; });
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(results, 0);
  // A later call without a failure continuation does not run the earlier one.
  ads->ShowRewardedAdsCombined([&] { ++results; }, nullptr);
  EXPECT_EQ(failures, 1);
}

TEST_F(AdsTest, AdmobRewardedCloseReloadsAndRunsAPendingInterstitialContinuation) {
  Start();
  RunUntilReady();
  const int rewardedLoads = AdKitLoads("rewarded");
  int pending = 0;
  Configure([](Engine::TestAdConfig& c) { c.videoInterstitial.fills = false; });
  ads->ShowRewardedAdsCombined([] {}, [] {});
  host.RunFrames(3);
  ASSERT_NE(Engine::TestAdScreen::Current(), nullptr);
  // The interstitial step while the rewarded ad is open: AdMob is loaded, so it waits for a close.
  ads->ShowAdmobInterstitial([&] { ++pending; });
  ASSERT_TRUE(CloseAd());
  EXPECT_EQ(pending, 1);
  host.RunFrames(2);
  EXPECT_EQ(AdKitLoads("rewarded"), rewardedLoads + 1) << "a fresh rewarded ad is loading";
}

// ------------------------------------------------------------------ lifetime

TEST_F(AdsTest, EventsArrivingAfterTheManagerIsGoneAreDropped) {
  Start();
  RunUntilReady();
  ads->ShowAdmobInterstitial([] {});
  ads->ShowBanner();
  host.RunFrames(2);
  Engine::DestroyImmediate(ads->gameObject());
  ASSERT_TRUE(CloseAd());
  host.RunFor(3);
  EXPECT_TRUE(log.Messages(Engine::LogLevel::Error).empty());
}
