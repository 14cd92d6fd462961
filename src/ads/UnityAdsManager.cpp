#include "ads/UnityAdsManager.h"

#include "core/DoWithDelayUtil.h"
#include "platform/host/Host.h"
#include "platform/host/Log.h"

// The SDK's listener: called on the SDK's delivery thread, it only posts. `owner` is read and
// cleared on the main thread alone; `queue` is fixed at construction.
class UnityAdsManager::Bridge final : public Engine::IVideoAdsInitializationListener,
                                      public Engine::IVideoAdsLoadListener,
                                      public Engine::IVideoAdsShowListener,
                                      public std::enable_shared_from_this<UnityAdsManager::Bridge> {
 public:
  Bridge(UnityAdsManager* o, Engine::MainThreadQueue* q) : owner(o), queue(q) {}

  template <class F>
  void ToMain(F call) {
    queue->Post([self = shared_from_this(), call = std::move(call)] {
      if (self->owner) call(*self->owner);
    });
  }

  void OnInitializationComplete() override {
    ToMain([](UnityAdsManager& m) { m.OnInitializationComplete(); });
  }
  void OnInitializationFailed(Engine::VideoAdsInitializationError error, const std::string& message) override {
    ToMain([error, message](UnityAdsManager& m) { m.OnInitializationFailed(error, message); });
  }
  void OnAdLoaded(const std::string& placementId) override {
    ToMain([placementId](UnityAdsManager& m) { m.OnUnityAdsAdLoaded(placementId); });
  }
  void OnAdFailedToLoad(const std::string& placementId, Engine::VideoAdsLoadError error,
                        const std::string& message) override {
    ToMain([placementId, error, message](UnityAdsManager& m) { m.OnUnityAdsFailedToLoad(placementId, error, message); });
  }
  void OnShowFailure(const std::string& placementId, Engine::VideoAdsShowError error, const std::string& message) override {
    ToMain([placementId, error, message](UnityAdsManager& m) { m.OnUnityAdsShowFailure(placementId, error, message); });
  }
  void OnShowStart(const std::string& placementId) override {
    ToMain([placementId](UnityAdsManager& m) { m.OnUnityAdsShowStart(placementId); });
  }
  void OnShowClick(const std::string& placementId) override {
    ToMain([placementId](UnityAdsManager& m) { m.OnUnityAdsShowClick(placementId); });
  }
  void OnShowComplete(const std::string& placementId, Engine::VideoAdsShowCompletionState state) override {
    ToMain([placementId, state](UnityAdsManager& m) { m.OnUnityAdsShowComplete(placementId, state); });
  }

  UnityAdsManager* owner;
  Engine::MainThreadQueue* const queue;
};

UnityAdsManager::UnityAdsManager(std::string androidAdsID, bool isTestMode)
    : bridge(std::make_shared<Bridge>(this, &Engine::Host::Current().Queue())) {
  Engine::VideoAds::Initialize(androidAdsID, isTestMode, bridge);
  std::weak_ptr<Bridge> weak = bridge;
  DoWithDelayUtil::DoWithDelay(1.0f, [weak] {
    auto b = weak.lock();
    if (!b || !b->owner) return;
    b->owner->Load(InterstitialPlacement);
    b->owner->Load(RewardedPlacement);
  });
}

UnityAdsManager::~UnityAdsManager() { bridge->owner = nullptr; }

void UnityAdsManager::Load(const std::string& placementId) { Engine::VideoAds::Load(placementId, bridge); }

bool UnityAdsManager::IsVideoAdReady(const std::string&) const {
  return Engine::VideoAds::IsInitialized() && isAdsReady;
}

void UnityAdsManager::ShowUnityAd(const std::string& type, ShowCallback callback) {
  showAdsCallback = std::move(callback);
  if (isAdsReady) {
    Engine::VideoAds::Show(type, bridge);
    return;
  }
  auto now = std::move(showAdsCallback);
  showAdsCallback = nullptr;
  if (now) now(ShowCompletionState::Completed);
}

void UnityAdsManager::OnInitializationComplete() {}
void UnityAdsManager::OnInitializationFailed(Engine::VideoAdsInitializationError, const std::string&) {}

void UnityAdsManager::OnUnityAdsAdLoaded(const std::string&) { isAdsReady = true; }

void UnityAdsManager::OnUnityAdsFailedToLoad(const std::string& placementId, Engine::VideoAdsLoadError,
                                             const std::string&) {
  if (placementId == InterstitialPlacement) Load(InterstitialPlacement);
  else if (placementId == RewardedPlacement) Load(RewardedPlacement);
}

void UnityAdsManager::OnUnityAdsShowFailure(const std::string&, Engine::VideoAdsShowError, const std::string&) {
  // Taken out first: the callback may start another show, which stores a callback of its own.
  auto callback = std::move(showAdsCallback);
  showAdsCallback = nullptr;
  if (callback) callback(ShowCompletionState::Completed);
  isAdsReady = false;
}

void UnityAdsManager::OnUnityAdsShowStart(const std::string&) {}
void UnityAdsManager::OnUnityAdsShowClick(const std::string&) {}

void UnityAdsManager::OnUnityAdsShowComplete(const std::string& placementId, ShowCompletionState showCompletionState) {
  Load(placementId);
  auto callback = std::move(showAdsCallback);
  showAdsCallback = nullptr;
  if (callback) callback(showCompletionState);
  isAdsReady = false;
}

void UnityAdsManager::ShowBanner() {
  Engine::VideoAdsBanner::SetPosition(Engine::VideoAdsBannerPosition::BottomCenter);
  std::weak_ptr<Bridge> weak = bridge;
  Engine::MainThreadQueue* queue = bridge->queue;
  // The banner callbacks come on the delivery thread as well: hand them over the same way.
  Engine::VideoAdsBanner::Load(
      BannerPlacement,
      {.loadCallback =
           [weak, queue] {
             queue->Post([weak] {
               auto b = weak.lock();
               if (b && b->owner) b->owner->OnLoadBannerSuccess();
             });
           },
       .errorCallback =
           [weak, queue](const std::string& message) {
             queue->Post([weak, message] {
               auto b = weak.lock();
               if (b && b->owner) b->owner->OnLoadBannerFail(message);
             });
           }});
}

void UnityAdsManager::OnLoadBannerSuccess() {
  Engine::VideoAdsBanner::Show(BannerPlacement, {.showCallback = [] {}, .hideCallback = [] {}});
}

void UnityAdsManager::OnLoadBannerFail(const std::string& message) {
  Engine::Log::Warning("->>>> OnLoadBannerFail reason : " + message);
}
