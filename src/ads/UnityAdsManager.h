// The adapter over the video ad network (VideoAds): initializes it, keeps the interstitial and
// rewarded placements loaded, says whether a video can be shown, shows one with a completion
// callback, and shows a banner at the bottom centre. One readiness flag serves every placement.
// The ads manager creates and owns the one instance.
//
// Threads: main thread only. The SDK calls its listeners on its own delivery thread; the adapter
// registers a small bridge as the SDK's listener, which posts every call to the main-thread queue
// of the host the adapter was made on, so the listener operations below always run on the main
// thread (and not at all once the adapter is gone).
//
//   auto unity = std::make_unique<UnityAdsManager>(gameId, testMode);
//   if (unity->IsVideoAdReady("Interstitial_Android"))
//     unity->ShowUnityAd("Interstitial_Android", [](Engine::VideoAdsShowCompletionState) { GoOn(); });
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/adsdk/VideoAds.h"

class UnityAdsManager {
 public:
  using ShowCompletionState = Engine::VideoAdsShowCompletionState;
  using ShowCallback = std::function<void(ShowCompletionState)>;

  static inline const std::string BannerPlacement = "Banner_Android";
  static inline const std::string InterstitialPlacement = "Interstitial_Android";
  static inline const std::string RewardedPlacement = "Rewarded_Android";

  // Starts initialization; the first loads follow one second later.
  UnityAdsManager(std::string androidAdsID, bool isTestMode);
  virtual ~UnityAdsManager();
  UnityAdsManager(const UnityAdsManager&) = delete;
  UnityAdsManager& operator=(const UnityAdsManager&) = delete;

  bool IsAdsReady() const { return isAdsReady; }
  void IsAdsReady(bool value) { isAdsReady = value; }

  void ShowBanner();
  // `type` is not consulted: one flag serves every placement.
  bool IsVideoAdReady(const std::string& type) const;
  // Calls `callback` once: with the show's outcome, or with completed at once when not ready.
  void ShowUnityAd(const std::string& type, ShowCallback callback);

  void OnLoadBannerSuccess();
  void OnLoadBannerFail(const std::string& message);

  // The SDK's listener operations (main thread, through the bridge).
  virtual void OnInitializationComplete();
  virtual void OnInitializationFailed(Engine::VideoAdsInitializationError error, const std::string& message);
  virtual void OnUnityAdsAdLoaded(const std::string& placementId);
  virtual void OnUnityAdsFailedToLoad(const std::string& placementId, Engine::VideoAdsLoadError error,
                                      const std::string& message);
  virtual void OnUnityAdsShowFailure(const std::string& placementId, Engine::VideoAdsShowError error,
                                     const std::string& message);
  virtual void OnUnityAdsShowStart(const std::string& placementId);
  virtual void OnUnityAdsShowClick(const std::string& placementId);
  virtual void OnUnityAdsShowComplete(const std::string& placementId, ShowCompletionState showCompletionState);

 private:
  class Bridge;
  void Load(const std::string& placementId);

  ShowCallback showAdsCallback;
  bool isAdsReady = false;
  std::shared_ptr<Bridge> bridge;
};
