#include <memory>
#include <vector>

#include "ads/UnityAdsManager.h"
#include "ads/manager/AdsFixture.h"

using State = UnityAdsManager::ShowCompletionState;

class UnityAdapterTest : public AdsTest {
 protected:
  std::unique_ptr<UnityAdsManager> Make() { return std::make_unique<UnityAdsManager>("1234567", true); }
  std::vector<Engine::AdNetworkRecord> Loads() {
    std::vector<Engine::AdNetworkRecord> out;
    for (const auto& r : Engine::TestAdNetwork::Records())
      if (r.sdk == "VideoAds" && r.kind == "load") out.push_back(r);
    return out;
  }
};

TEST_F(UnityAdapterTest, FirstLoadsFollowOneSecondAfterCreationInterstitialFirst) {
  auto unity = Make();
  host.RunFor(0.98);
  EXPECT_TRUE(Loads().empty());
  host.RunFor(0.1);
  auto loads = Loads();
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0].detail, "Interstitial_Android");
  EXPECT_EQ(loads[1].detail, "Rewarded_Android");
  EXPECT_NEAR(loads[0].time, 1.0, 2.0 / 60);
  EXPECT_FALSE(unity->IsVideoAdReady("Rewarded_Android"));
  EXPECT_TRUE(RunUntil([&] { return unity->IsVideoAdReady("Rewarded_Android"); }, 2));
}

TEST_F(UnityAdapterTest, ACompletedShowClearsReadinessForEveryPlacementUntilItsReload) {
  auto unity = Make();
  host.RunFor(2.5);
  ASSERT_TRUE(unity->IsVideoAdReady("Interstitial_Android"));
  std::vector<State> got;
  std::thread::id ranOn;
  unity->ShowUnityAd("Interstitial_Android", [&](State s) {
    got.push_back(s);
    ranOn = std::this_thread::get_id();
  });
  host.RunFrames(2);
  ASSERT_TRUE(CloseAd());
  ASSERT_EQ(got, std::vector<State>{State::Completed});
  EXPECT_EQ(ranOn, mainThread);
  EXPECT_FALSE(unity->IsVideoAdReady("Rewarded_Android")) << "one flag for all placements";
  EXPECT_EQ(Engine::TestAdNetwork::Count("VideoAds", "load", "Interstitial_Android"), 2) << "reload requested";
  EXPECT_TRUE(RunUntil([&] { return unity->IsVideoAdReady("Rewarded_Android"); }, 2));
}

TEST_F(UnityAdapterTest, AFailedShowReportsCompletedAndRequestsNoReload) {
  Configure([](Engine::TestAdConfig& c) { c.videoInterstitial.showFails = true; });
  auto unity = Make();
  host.RunFor(2.5);
  std::vector<State> got;
  unity->ShowUnityAd("Interstitial_Android", [&](State s) { got.push_back(s); });
  host.RunFrames(3);
  EXPECT_EQ(got, std::vector<State>{State::Completed});
  EXPECT_FALSE(unity->IsAdsReady());
  host.RunFor(3);
  EXPECT_FALSE(unity->IsAdsReady());
  EXPECT_EQ(Engine::TestAdNetwork::Count("VideoAds", "load"), 2) << "only the first two loads";
}

TEST_F(UnityAdapterTest, OnlyTheLatestShowCallbackIsCalledOnce) {
  auto unity = Make();
  host.RunFor(2.5);
  int first = 0, second = 0;
  unity->ShowUnityAd("Rewarded_Android", [&](State) { ++first; });
  unity->ShowUnityAd("Interstitial_Android", [&](State) { ++second; });
  host.RunFrames(3);
  CloseAd();
  host.RunFor(1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(UnityAdapterTest, NotReadyShowsCompleteAtOnce) {
  auto unity = Make();
  std::vector<State> got;
  unity->ShowUnityAd("Rewarded_Android", [&](State s) { got.push_back(s); });
  EXPECT_EQ(got, std::vector<State>{State::Completed});
  unity->ShowUnityAd("Rewarded_Android", nullptr);  // no callback: nothing to call
}

TEST_F(UnityAdapterTest, FailedLoadsAreRetriedAtOnceAndAFailedInitNeverGetsReady) {
  Configure([](Engine::TestAdConfig& c) {
    c.videoInterstitial.fills = false;
    c.videoInitFails = true;
  });
  auto unity = Make();
  host.RunFor(5);
  EXPECT_FALSE(unity->IsVideoAdReady("Interstitial_Android"));
  EXPECT_GT(Engine::TestAdNetwork::Count("VideoAds", "load", "Interstitial_Android"), 3);
  EXPECT_TRUE(log.Records().empty()) << "nothing is logged";
}

TEST_F(UnityAdapterTest, ACallbackThatStartsAnotherShowKeepsThatShowsCallback) {
  auto unity = Make();
  host.RunFor(2.5);
  int second = 0;
  unity->ShowUnityAd("Rewarded_Android", [&](State) {
    unity->IsAdsReady(true);  // as if the other placement had just loaded
    unity->ShowUnityAd("Interstitial_Android", [&](State) { ++second; });
  });
  host.RunFrames(2);
  ASSERT_TRUE(CloseAd());
  EXPECT_EQ(second, 0);
  host.RunFrames(2);
  // The second show runs (the interstitial placement is loaded) or fails; either way it answers once.
  if (Engine::TestAdScreen::Current()) {
    ASSERT_TRUE(CloseAd());
  }
  host.RunFrames(3);
  EXPECT_EQ(second, 1);
}

TEST_F(UnityAdapterTest, ListenerCallsAfterTheAdapterIsGoneAreDropped) {
  auto unity = Make();
  host.RunFor(1.05);  // loads requested, answers on their way
  unity.reset();
  host.RunFor(2);
  EXPECT_TRUE(log.Messages(Engine::LogLevel::Error).empty());
}
