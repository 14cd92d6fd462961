#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/adsdk/AdKit.h"
#include "platform/adsdk/BannerView.h"
#include "platform/adsdk/InterstitialAd.h"
#include "platform/adsdk/NativeAd.h"
#include "platform/adsdk/RewardedAd.h"
#include "platform/adsdk/testnetwork/TestAdNetwork.h"
#include "platform/adsdk/testnetwork/TestAdScreen.h"
#include "platform/adsdk/VideoAds.h"
#include "platform/host/Host.h"
#include "platform/host/Log.h"
#include "platform/host/OutsideWork.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"

namespace {

class AdSdkTest : public ::testing::Test {
 protected:
  static void Configure(const std::function<void(Engine::TestAdConfig&)>& change) {
    Engine::TestAdConfig c = Engine::TestAdNetwork::Config();
    change(c);
    Engine::TestAdNetwork::Configure(c);
  }

  // What a listener saw: event names in order, and whether each came off the main thread.
  struct Seen {
    std::mutex mutex;
    std::vector<std::string> events;
    bool allOffMain = true;
    std::thread::id main = std::this_thread::get_id();
    void Add(std::string e) {
      std::lock_guard lock(mutex);
      events.push_back(std::move(e));
      if (std::this_thread::get_id() == main) allOffMain = false;
    }
    std::vector<std::string> Events() {
      std::lock_guard lock(mutex);
      return events;
    }
  };

  Engine::LogCapture log;
  Engine::Host host;
  Engine::TestAdNetwork& network = Engine::TestAdNetwork::InstallOn(host);
  Seen seen;
};

TEST(AdProfileTest, ParsesTheFourProfiles) {
  const std::pair<const char*, Engine::AdProfile> cases[] = {{"fill", Engine::AdProfile::Fill},
                                                             {"nofill", Engine::AdProfile::NoFill},
                                                             {"slow", Engine::AdProfile::Slow},
                                                             {"offline", Engine::AdProfile::Offline}};
  for (auto [text, profile] : cases) {
    Engine::AdProfile got = Engine::AdProfile::Slow;
    EXPECT_TRUE(Engine::ParseAdProfile(text, got)) << text;
    EXPECT_EQ(got, profile) << text;
    EXPECT_EQ(Engine::AdProfileName(profile), text);
  }
  Engine::AdProfile p;
  EXPECT_FALSE(Engine::ParseAdProfile("Fill", p));
  EXPECT_FALSE(Engine::ParseAdProfile("", p));
  EXPECT_GT(Engine::TestAdConfig::ForProfile(Engine::AdProfile::Slow).interstitial.latency, 6.5f)
      << "longer than both first-interstitial waits";
  EXPECT_FALSE(Engine::TestAdConfig::ForProfile(Engine::AdProfile::NoFill).rewarded.fills);
  EXPECT_TRUE(Engine::TestAdConfig::ForProfile(Engine::AdProfile::Offline).videoInitFails);
}

TEST_F(AdSdkTest, InitializationCompletesAfterVirtualLatencyOnTheDeliveryThread) {
  std::atomic<int> done{0};
  Engine::AdKit::Initialize([&](const Engine::AdKitInitStatus&) {
    seen.Add("init");
    Engine::AdKit::RunOnMainThread([&] { ++done; });
  });
  host.RunFor(0.25);
  EXPECT_FALSE(Engine::AdKit::IsInitialized());
  host.RunFor(0.1);
  EXPECT_TRUE(Engine::AdKit::IsInitialized());
  host.RunFrame();  // the action posted by the completion runs in the next frame, every run
  EXPECT_EQ(done.load(), 1);
  EXPECT_TRUE(seen.allOffMain);
}

TEST_F(AdSdkTest, InterstitialLoadsShowsAsATestAdAndClosesFromItsButton) {
  auto ad = Engine::InterstitialAd::Create("unit-1");
  ad->OnAdLoaded.Add([&] { seen.Add("loaded"); });
  ad->OnAdOpened.Add([&] { seen.Add("opened"); });
  ad->OnAdClosed.Add([&] { seen.Add("closed"); });
  ad->Load(Engine::AdRequest().AddExtra("npa", "1"));
  EXPECT_EQ(Engine::TestAdNetwork::Count("AdKit", "load", "interstitial unit=unit-1 npa=1"), 1);
  host.RunFor(1.15);
  EXPECT_FALSE(ad->IsLoaded());
  host.RunFor(0.1);
  EXPECT_TRUE(ad->IsLoaded());
  host.RunFrame();
  EXPECT_EQ(seen.Events(), std::vector<std::string>{"loaded"});

  ad->Show();
  Engine::TestAdScreen* screen = Engine::TestAdScreen::Current();
  ASSERT_NE(screen, nullptr);
  auto found = host.FindByPath("TestAd/label");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->GetComponent<Engine::Text>()->text(), "Test ad");
  auto close = host.FindByPath("TestAd/closeButton");
  ASSERT_EQ(close.size(), 1u);
  close[0]->GetComponent<Engine::Button>()->Press();
  host.RunFrames(2);
  EXPECT_EQ(seen.Events(), (std::vector<std::string>{"loaded", "opened", "closed"}));
  EXPECT_TRUE(seen.allOffMain);
  EXPECT_TRUE(host.FindByPath("TestAd").empty());
  EXPECT_FALSE(ad->IsLoaded()) << "an ad shows once";
}

TEST_F(AdSdkTest, NoFillFailsTheLoadWithAReasonAndADestroyedAdIsSilent) {
  Engine::TestAdNetwork::UseProfile(Engine::AdProfile::NoFill);
  auto ad = Engine::InterstitialAd::Create("unit-1");
  std::string reason;
  ad->OnAdFailedToLoad.Add([&](Engine::LoadAdError e) {
    seen.Add("failed");
    std::lock_guard lock(seen.mutex);
    reason = e.message;
  });
  ad->Load(Engine::AdRequest());
  host.RunFor(1);
  EXPECT_EQ(seen.Events(), std::vector<std::string>{"failed"});
  EXPECT_EQ(reason, "No fill");

  auto other = Engine::InterstitialAd::Create("unit-2");
  other->OnAdFailedToLoad.Add([&](Engine::LoadAdError) { seen.Add("other"); });
  other->Load(Engine::AdRequest());
  other->Destroy();
  host.RunFor(1);
  EXPECT_EQ(seen.Events().size(), 1u);
}

TEST_F(AdSdkTest, RewardedGrantsItsRewardAfterItsTimeAndNotWhenClosedEarly) {
  Configure([](Engine::TestAdConfig& c) { c.rewardSeconds = 3; });
  for (bool watch : {true, false}) {
    SCOPED_TRACE(watch ? "watched" : "closed early");
    std::vector<std::string> events;
    auto ad = Engine::RewardedAd::Create("r");
    ad->OnUserEarnedReward.Add([&](Engine::AdReward) { seen.Add("reward"); });
    ad->OnAdClosed.Add([&] { seen.Add("closed"); });
    ad->Load(Engine::AdRequest());
    host.RunFor(2);
    ASSERT_TRUE(ad->IsLoaded());
    ad->Show();
    host.RunFor(watch ? 3.1 : 1);
    ASSERT_NE(Engine::TestAdScreen::Current(), nullptr);
    Engine::TestAdScreen::Current()->Close();
    host.RunFrames(2);
    auto got = seen.Events();
    EXPECT_EQ(got, watch ? (std::vector<std::string>{"reward", "closed"}) : std::vector<std::string>{"closed"});
    std::lock_guard lock(seen.mutex);
    seen.events.clear();
  }
}

// A loop that sleeps between frames asks the host when the next one is wanted: a counting ad
// wants one each time its countdown turns and once for the reward, not one at the display's rate.
TEST_F(AdSdkTest, ARewardedTestAdWantsAFrameOnlyWhenItsCountdownTurns) {
  int rewards = 0;
  Engine::TestAdScreen::Options options;
  options.rewarded = true;
  options.rewardSeconds = 3;
  options.onReward = [&] { ++rewards; };
  Engine::TestAdScreen::Open(std::move(options));
  const double opened = host.clock().Time();
  auto countdown = [&] { return host.FindByPath("TestAd/countdown").at(0)->GetComponent<Engine::Text>()->text(); };
  EXPECT_EQ(countdown(), "Reward in 3 s");
  std::vector<double> wanted;
  std::vector<std::string> shown;
  while (host.clock().Time() < opened + 4) {
    const double next = host.NextFrameTime();
    if (next > host.clock().Time() && std::isfinite(next) && (wanted.empty() || next != wanted.back())) wanted.push_back(next);
    host.RunFrame();
    if (shown.empty() || countdown() != shown.back()) shown.push_back(countdown());
  }
  ASSERT_EQ(wanted.size(), 3u) << "one wake-up for each of 2 s, 1 s and the reward";
  for (size_t i = 0; i < wanted.size(); ++i) EXPECT_NEAR(wanted[i] - opened, 1.0 + static_cast<double>(i), 1e-4);
  EXPECT_EQ(shown, (std::vector<std::string>{"Reward in 3 s", "Reward in 2 s", "Reward in 1 s", "Reward granted"}));
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(std::isinf(host.NextFrameTime())) << "a granted ad waits for its close button";
}

TEST_F(AdSdkTest, BannerStripAppearsWhenLoadedHidesAndGoes) {
  auto banner = Engine::BannerView::Create("b", Engine::AdSize::Banner, Engine::AdPosition::Bottom);
  banner->OnBannerAdLoaded.Add([&] { seen.Add("loaded"); });
  banner->LoadAd(Engine::AdRequest());
  host.RunFor(1);
  ASSERT_NE(banner->ScreenObject(), nullptr);
  EXPECT_TRUE(banner->ScreenObject()->activeInHierarchy());
  banner->Hide();
  EXPECT_FALSE(banner->ScreenObject()->activeInHierarchy());
  banner->Destroy();
  host.RunFrame();
  EXPECT_TRUE(host.FindByPath("TestBanner").empty());
  EXPECT_EQ(seen.Events(), std::vector<std::string>{"loaded"});
}

TEST_F(AdSdkTest, NativeAdCarriesItsContentAndAnswersRegistrations) {
  Configure([](Engine::TestAdConfig& c) {
    c.nativeContent.hasIcon = false;
    c.nativeContent.imageCount = 3;
    c.nativeContent.starRating = -1;
    c.nativeContent.callToAction = std::nullopt;
  });
  auto loader = Engine::NativeAdLoader::Create("n");
  std::shared_ptr<Engine::NativeAd> got;
  loader->OnNativeAdLoaded.Add([&](std::shared_ptr<Engine::NativeAd> ad) {
    Engine::AdKit::RunOnMainThread([&, ad] { got = ad; });
  });
  loader->LoadAd(Engine::AdRequest());
  host.RunFor(1.1);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->GetIconTexture(), nullptr);
  EXPECT_EQ(got->GetImageTextures().size(), 3u);
  EXPECT_LT(got->GetStarRating(), 0);
  EXPECT_FALSE(got->GetCallToActionText().has_value());
  EXPECT_EQ(got->GetHeadlineText().value_or(""), "Test ad: Block Builder Tools");
  Engine::GameObject* view = Engine::GameObject::Create("headline");
  EXPECT_TRUE(got->RegisterHeadlineTextGameObject(view));
  EXPECT_FALSE(got->RegisterBodyTextGameObject(nullptr));
  EXPECT_EQ(got->RegisterImageGameObjects({view}), 1);
}

TEST_F(AdSdkTest, VideoAdsLoadsWaitForInitAndRewardedPlacementsCanBeSkipped) {
  struct Listener : Engine::IVideoAdsInitializationListener, Engine::IVideoAdsLoadListener, Engine::IVideoAdsShowListener {
    Seen* seen;
    explicit Listener(Seen* s) : seen(s) {}
    void OnInitializationComplete() override { seen->Add("init"); }
    void OnInitializationFailed(Engine::VideoAdsInitializationError, const std::string&) override { seen->Add("init-failed"); }
    void OnAdLoaded(const std::string& p) override { seen->Add("loaded " + p); }
    void OnAdFailedToLoad(const std::string& p, Engine::VideoAdsLoadError, const std::string&) override {
      seen->Add("load-failed " + p);
    }
    void OnShowFailure(const std::string& p, Engine::VideoAdsShowError, const std::string&) override {
      seen->Add("show-failed " + p);
    }
    void OnShowStart(const std::string& p) override { seen->Add("start " + p); }
    void OnShowClick(const std::string&) override {}
    void OnShowComplete(const std::string& p, Engine::VideoAdsShowCompletionState s) override {
      seen->Add("complete " + p + " " + std::to_string(static_cast<int>(s)));
    }
  };
  auto listener = std::make_shared<Listener>(&seen);
  Engine::VideoAds::Load("Rewarded_Android", listener);  // before initialization: waits for it
  Engine::VideoAds::Initialize("1234567", true, listener);
  host.RunFor(1.5);
  EXPECT_TRUE(Engine::VideoAds::IsInitialized());
  Engine::VideoAds::Show("Interstitial_Android", listener);  // never loaded
  Engine::VideoAds::Show("Rewarded_Android", listener);
  host.RunFor(1);
  Engine::TestAdScreen::Current()->Close();
  host.RunFrames(2);
  EXPECT_EQ(seen.Events(), (std::vector<std::string>{"init", "loaded Rewarded_Android",
                                                     "show-failed Interstitial_Android", "start Rewarded_Android",
                                                     "complete Rewarded_Android 0"}));
  EXPECT_TRUE(seen.allOffMain);

  Engine::VideoAdsMetaData gdpr("gdpr");
  gdpr.Set("consent", "true");
  Engine::VideoAds::SetMetaData(gdpr);
  EXPECT_EQ(Engine::VideoAds::MetaData("gdpr").at("consent"), "true");
  EXPECT_EQ(Engine::TestAdNetwork::Count("VideoAds", "metadata", "gdpr consent=true"), 1);
}

// The app may let an ad go while its events are still on their way: the last of them then
// releases it on the delivery thread, and the ad on screen closes quietly.
TEST_F(AdSdkTest, AnAdLetGoWithEventsOnTheirWayGoesQuietly) {
  std::weak_ptr<Engine::FullScreenAd> gone;
  {
    auto ad = Engine::InterstitialAd::Create("unit-1");
    ad->OnAdOpened.Add([&] { seen.Add("opened"); });
    ad->OnAdClosed.Add([&] { seen.Add("closed"); });
    ad->Load(Engine::AdRequest());
    host.RunFor(1.5);
    ad->Show();
    gone = ad;
  }
  host.RunFrame();
  EXPECT_TRUE(gone.expired());
  ASSERT_NE(Engine::TestAdScreen::Current(), nullptr);
  Engine::TestAdScreen::Current()->Close();
  host.RunFrames(2);
  EXPECT_EQ(seen.Events(), std::vector<std::string>{"opened"});
}

TEST(AdSdkHostTest, EachHostHasItsOwnNetworkAndTakesItAlongWhenItGoes) {
  Engine::LogCapture log;
  std::atomic<int> events{0};
  std::shared_ptr<Engine::InterstitialAd> survivor;
  {
    Engine::Host first;
    Engine::TestAdNetwork::UseProfile(Engine::AdProfile::NoFill);
    Engine::AdKit::Initialize([](const Engine::AdKitInitStatus&) {});
    first.RunFor(1);
    ASSERT_TRUE(Engine::AdKit::IsInitialized());
    survivor = Engine::InterstitialAd::Create("u");
    survivor->OnAdFailedToLoad.Add([&](Engine::LoadAdError) { ++events; });
    survivor->Load(Engine::AdRequest());
    first.RunFor(0.3);  // the answer is still on its way when the host goes
  }
  Engine::Host second;
  Engine::TestAdNetwork::InstallOn(second);
  EXPECT_FALSE(Engine::AdKit::IsInitialized());
  EXPECT_EQ(Engine::TestAdNetwork::Count("AdKit", "load"), 0);
  EXPECT_TRUE(Engine::TestAdNetwork::Config().interstitial.fills) << "a fresh network, in the fill profile";
  survivor->Load(Engine::AdRequest());  // an ad of a host that went does nothing
  survivor->Show();
  second.RunFor(2);
  EXPECT_EQ(events.load(), 0);
  EXPECT_EQ(Engine::TestAdNetwork::Count("AdKit", "load"), 0);
  EXPECT_TRUE(second.FindByPath("TestAdNetwork").empty());
  EXPECT_TRUE(second.FindByPath("TestAd").empty());
}

// A network that answers on threads of its own, as a real one does: the ad's states follow its
// reports, and its listeners still hear them on the delivery thread, in order.
class ThreadedBackend final : public Engine::AdKitBackend {
 public:
  ~ThreadedBackend() override {
    for (auto& t : threads) t.join();
  }
  void Initialize(std::function<void()> done) override { Later([done] { done(); }); }
  std::unique_ptr<Engine::BackendAd> CreateAd(const Engine::AdSlot&, std::weak_ptr<Engine::AdEvents> events) override {
    struct Ad final : Engine::BackendAd {
      ThreadedBackend* network;
      std::weak_ptr<Engine::AdEvents> events;
      void Load(const Engine::AdRequest&) override {
        network->Later([e = events] {
          if (auto s = e.lock()) s->Loaded();
        });
      }
      void Show() override {
        network->Later([e = events] {
          if (auto s = e.lock()) {
            s->Opened();
            s->EarnedReward({"coins", 5});
            s->Closed();
          }
        });
      }
      void Destroy() override {}
    };
    auto ad = std::make_unique<Ad>();
    ad->network = this;
    ad->events = std::move(events);
    return ad;
  }
  void Later(std::function<void()> report) {
    // The host waits for the report, as for any worker's.
    threads.emplace_back([report = std::move(report), busy = Engine::OutsideWork::Token()] { report(); });
  }
  std::vector<std::thread> threads;
};

TEST_F(AdSdkTest, AnotherNetworkBehindTheSameAdsAnswersFromItsOwnThreads) {
  auto network = std::make_shared<ThreadedBackend>();
  Engine::AdSdkRuntime::Install(host, network, std::make_shared<Engine::TestAdNetwork>());
  auto ad = Engine::RewardedAd::Create("r");
  ad->OnAdLoaded.Add([&] { seen.Add("loaded"); });
  ad->OnAdOpened.Add([&] { seen.Add("opened"); });
  ad->OnUserEarnedReward.Add([&](Engine::AdReward r) { seen.Add(r.type + " " + std::to_string(int(r.amount))); });
  ad->OnAdClosed.Add([&] { seen.Add("closed"); });
  ad->Load(Engine::AdRequest());
  host.RunFrames(2);
  ASSERT_TRUE(ad->IsLoaded());
  ad->Show();
  ad->Show();  // on screen: ignored
  host.RunFrames(2);
  EXPECT_EQ(seen.Events(), (std::vector<std::string>{"loaded", "opened", "coins 5", "closed"}));
  EXPECT_TRUE(seen.allOffMain);
  EXPECT_FALSE(ad->IsLoaded());
  EXPECT_EQ(Engine::AdSdkRuntime::Current().Count("AdKit", "show", "rewarded unit=r"), 2);
}

}  // namespace
