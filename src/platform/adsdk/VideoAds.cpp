#include "platform/adsdk/VideoAds.h"

#include <set>
#include <vector>

#include "platform/adsdk/TestAdNetwork.h"
#include "platform/adsdk/TestAdScreen.h"
#include "platform/host/Host.h"

namespace Engine {
namespace {

enum class InitState { None, Initializing, Done, Failed };

// Main thread only.
struct VideoState {
  InitState init = InitState::None;
  std::vector<std::pair<std::string, std::shared_ptr<IVideoAdsLoadListener>>> waitingLoads;
  std::set<std::string> loaded;
  std::map<std::string, unsigned> loadSerial;
  std::map<std::string, std::map<std::string, std::string>> metaData;
  std::string showing;
  VideoAdsBannerPosition bannerPosition = VideoAdsBannerPosition::BottomCenter;
  std::string bannerLoaded;
  Ref<GameObject> bannerStrip;
};
VideoState state;

const AdFormatBehaviour& BehaviourFor(const std::string& placementId) {
  const TestAdConfig& c = TestAdNetwork::Config();
  if (placementId.find("Rewarded") != std::string::npos) return c.videoRewarded;
  if (placementId.find("Banner") != std::string::npos) return c.videoBanner;
  return c.videoInterstitial;
}

void StartLoad(const std::string& placementId, std::shared_ptr<IVideoAdsLoadListener> listener) {
  const AdFormatBehaviour& b = BehaviourFor(placementId);
  unsigned serial = ++state.loadSerial[placementId];
  bool fills = b.fills && state.init == InitState::Done;
  std::string failure = state.init == InitState::Done ? b.failure : "VideoAds is not initialized";
  VideoAdsLoadError error = state.init != InitState::Done ? VideoAdsLoadError::Initialize : VideoAdsLoadError::NoFill;
  unsigned long gen = TestAdNetwork::Generation();
  TestAdNetwork::After(b.latency, [=] {
    if (gen != TestAdNetwork::Generation()) return;
    // A newer load of the same placement answers for both: only the latest one marks it loaded.
    if (fills && serial == state.loadSerial[placementId]) state.loaded.insert(placementId);
    if (!listener) return;
    if (fills) TestAdNetwork::Deliver([listener, placementId] { listener->OnAdLoaded(placementId); });
    else
      TestAdNetwork::Deliver([listener, placementId, error, failure] { listener->OnAdFailedToLoad(placementId, error, failure); });
  });
}

}  // namespace

void ResetVideoAdsState() {
  if (GameObject* strip = state.bannerStrip.Get()) DestroyImmediate(strip);
  state = VideoState{};
}

void VideoAds::Initialize(const std::string& gameId, bool testMode,
                          std::shared_ptr<IVideoAdsInitializationListener> listener) {
  TestAdNetwork::Record("VideoAds", "init", "game=" + gameId + (testMode ? " test" : ""));
  if (state.init != InitState::None) return;
  state.init = InitState::Initializing;
  bool fails = TestAdNetwork::Config().videoInitFails || gameId.empty();
  TestAdNetwork::After(TestAdNetwork::Config().videoInitLatency, [listener, fails] {
    state.init = fails ? InitState::Failed : InitState::Done;
    auto waiting = std::move(state.waitingLoads);
    state.waitingLoads.clear();
    if (listener) {
      if (fails)
        TestAdNetwork::Deliver([listener] {
          listener->OnInitializationFailed(VideoAdsInitializationError::Internal, "VideoAds could not initialize");
        });
      else
        TestAdNetwork::Deliver([listener] { listener->OnInitializationComplete(); });
    }
    for (auto& [placement, loadListener] : waiting) StartLoad(placement, loadListener);
  });
}

bool VideoAds::IsInitialized() { return state.init == InitState::Done; }

void VideoAds::Load(const std::string& placementId, std::shared_ptr<IVideoAdsLoadListener> listener) {
  TestAdNetwork::Record("VideoAds", "load", placementId);
  if (state.init == InitState::None || state.init == InitState::Initializing) {
    state.waitingLoads.emplace_back(placementId, std::move(listener));
    return;
  }
  StartLoad(placementId, std::move(listener));
}

void VideoAds::Show(const std::string& placementId, std::shared_ptr<IVideoAdsShowListener> listener) {
  TestAdNetwork::Record("VideoAds", "show", placementId);
  auto fail = [&](VideoAdsShowError error, std::string message) {
    if (listener)
      TestAdNetwork::Deliver([listener, placementId, error, message] { listener->OnShowFailure(placementId, error, message); });
  };
  if (state.init != InitState::Done) return fail(VideoAdsShowError::NotInitialized, "VideoAds is not initialized");
  if (!state.showing.empty()) return fail(VideoAdsShowError::AlreadyShowing, "Another ad is showing");
  if (!state.loaded.count(placementId)) return fail(VideoAdsShowError::NotReady, "Placement " + placementId + " is not ready");
  state.loaded.erase(placementId);
  if (BehaviourFor(placementId).showFails) return fail(VideoAdsShowError::VideoPlayerError, "The video could not be played");
  state.showing = placementId;
  bool rewarded = placementId.find("Rewarded") != std::string::npos;
  unsigned long gen = TestAdNetwork::Generation();
  TestAdScreen::Open({.title = rewarded ? "Test video (rewarded)" : "Test video",
                      .rewarded = rewarded,
                      .rewardSeconds = TestAdNetwork::Config().rewardSeconds,
                      .autoCloseSeconds = TestAdNetwork::Config().autoCloseSeconds,
                      .onReward = {},
                      .onClosed = [listener, placementId, rewarded, gen](bool rewardGranted) {
                        if (gen != TestAdNetwork::Generation()) return;
                        state.showing.clear();
                        auto completion = !rewarded || rewardGranted ? VideoAdsShowCompletionState::Completed
                                                                     : VideoAdsShowCompletionState::Skipped;
                        if (listener)
                          TestAdNetwork::Deliver(
                              [listener, placementId, completion] { listener->OnShowComplete(placementId, completion); });
                      }});
  if (listener) TestAdNetwork::Deliver([listener, placementId] { listener->OnShowStart(placementId); });
}

void VideoAds::SetMetaData(const VideoAdsMetaData& metaData) {
  std::string detail = metaData.Category();
  for (const auto& [k, v] : metaData.Entries()) detail += " " + k + "=" + v;
  TestAdNetwork::Record("VideoAds", "metadata", detail);
  auto& entries = state.metaData[metaData.Category()];
  for (const auto& [k, v] : metaData.Entries()) entries[k] = v;
}

std::map<std::string, std::string> VideoAds::MetaData(const std::string& category) {
  auto it = state.metaData.find(category);
  return it == state.metaData.end() ? std::map<std::string, std::string>{} : it->second;
}

void VideoAdsBanner::SetPosition(VideoAdsBannerPosition position) { state.bannerPosition = position; }
VideoAdsBannerPosition VideoAdsBanner::Position() { return state.bannerPosition; }

void VideoAdsBanner::Load(const std::string& placementId, VideoAdsBannerLoadOptions options) {
  TestAdNetwork::Record("VideoAds", "banner-load", placementId);
  const AdFormatBehaviour& b = BehaviourFor(placementId);
  bool fills = b.fills && state.init == InitState::Done;
  std::string failure = state.init == InitState::Done ? b.failure : "VideoAds is not initialized";
  unsigned long gen = TestAdNetwork::Generation();
  TestAdNetwork::After(b.latency, [=] {
    if (gen != TestAdNetwork::Generation()) return;
    if (fills) {
      state.bannerLoaded = placementId;
      if (options.loadCallback) TestAdNetwork::Deliver(options.loadCallback);
    } else if (options.errorCallback) {
      TestAdNetwork::Deliver([callback = options.errorCallback, failure] { callback(failure); });
    }
  });
}

void VideoAdsBanner::Show(const std::string& placementId, VideoAdsBannerShowOptions options) {
  TestAdNetwork::Record("VideoAds", "banner-show", placementId);
  if (state.bannerLoaded != placementId) return;
  if (!state.bannerStrip) state.bannerStrip = Ref<GameObject>(TestAdScreen::OpenBannerStrip("TestVideoBanner", "Test video banner"));
  state.bannerStrip->SetActive(true);
  if (options.showCallback) TestAdNetwork::Deliver(options.showCallback);
}

void VideoAdsBanner::Hide(bool destroy) {
  TestAdNetwork::Record("VideoAds", "banner-hide", destroy ? "destroy" : "");
  if (GameObject* strip = state.bannerStrip.Get()) {
    if (destroy) {
      Engine::Destroy(strip);
      state.bannerStrip = {};
      state.bannerLoaded.clear();
    } else {
      strip->SetActive(false);
    }
  }
}

bool VideoAdsBanner::IsLoaded() { return !state.bannerLoaded.empty(); }

}  // namespace Engine
