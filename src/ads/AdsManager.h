// The one owner of the app's AdKit advertising: the bottom banner, the interstitial shown between
// screens, the rewarded video, and the user's two consent choices (kept in the preferences
// "IsAdmobNpa" = "0"/"1" and "IsUnityAdsConsent" = "true"/"false", applied to every request).
// It owns the video network's adapter (UnityAdsManager) and falls back on it when AdKit has
// nothing ready. Registered as IAdsManager; other code reaches it only through that interface.
//
// Threads: main thread only. AdKit raises its completion and events on its delivery thread; every
// handler here is subscribed through OnMain, which hands it to the main thread with
// AdKit::RunOnMainThread before it reads or changes anything, and drops it if the manager or the
// ad object it came from is gone by then. The adapter does the same for the video network.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ads/UnityAdsManager.h"
#include "core/Contracts/IAdsManager.h"
#include "platform/adsdk/AdKit.h"
#include "platform/adsdk/BannerView.h"
#include "platform/adsdk/InterstitialAd.h"
#include "platform/adsdk/RewardedAd.h"
#include "platform/host/Component.h"
#include "platform/scene/TypeRegistry.h"

namespace Quillfen {

class AdsManager : public Engine::Behaviour, public IAdsManager {
 public:
  static inline const std::string IsAdmobNpaKey = "IsAdmobNpa";
  static inline const std::string IsUnityAdsConsentKey = "IsUnityAdsConsent";

  static void Describe(Engine::FieldBuilder<AdsManager>& f) {
    f.Field("popupDelay", &AdsManager::popupDelay)
        .Field("unityAdsId", &AdsManager::unityAdsId)
        .Field("unityAdsTestMode", &AdsManager::unityAdsTestMode);
  }

  bool IsAdmobReady() const override { return isAdmobReady; }
  void IsAdmobReady(bool value) override { isAdmobReady = value; }
  void IsPersonalizeAdsAdmob(bool value) override;
  void IsPersonalizeAdsUnity(bool value) override;
  bool NeedShowConsentPage() const override;
  std::shared_ptr<AdmobKeysConfigModel> AdmobConfigModel() const override { return admobConfigModel; }
  void AdmobConfigModel(std::shared_ptr<AdmobKeysConfigModel> value) override { admobConfigModel = std::move(value); }
  BannerShown CurrentBanner() const override { return currentBanner; }
  void CurrentBanner(BannerShown value) override { currentBanner = value; }
  float PopupDelay() const override { return popupDelay; }
  void ShowBanner() override;
  void CreateAndLoadInterstitial() override;
  void ShowAdmobInterstitial(Callback callback) override;
  void LoadAdmobInterstitial(bool withShow, Callback oFinish) override;
  void ShowRewardedAdsCombined(Callback onResultCallback, Callback onFailCallback) override;


 protected:
  void OnCreate() override;

 private:
  static void HandleInitCompleteAction(Engine::Ref<AdsManager> self, const Engine::AdKitInitStatus& status);
  void ChangeMetaDataPersonalizeAds(bool isPersonalizeAds);
  Engine::AdRequest CreateAdRequest() const;
  void RequestBannerAdmob();
  void HandleOnBannerFailed();
  void HandleOnBannerLoaded();
  void HandleOnBannerClosed();
  bool IsInterstitialLoaded() const;
  bool IsRewardedAdLoaded() const;
  void CreateAndLoadInterstitialAd();
  void InvokeAdsShown();
  void HandleOnInterstitialAdClosed();
  void InvokeRewardedFailed();
  void CreateAndLoadRewardedAd();
  void HandleRewardedFailedToLoad();
  void HandleUserEarnedReward();
  void HandleOnRewardedAdClosed();
  void ShowRewarded(Callback callbackEarned, Callback onFailCallback);
  Engine::Routine LoadInterstitialsAdmob(bool withShow, Callback onFinish);
  Engine::Routine LoadInterstititalsUnity(bool withShow);
  // The one way onto the main thread: runs `body` there, from any thread, while the manager lives.
  static void PostTo(Engine::Ref<AdsManager> self, std::function<void(AdsManager&)> body);
  // An SDK event handler: posts `body`.
  template <class... Args>
  std::function<void(Args...)> OnMain(std::function<void(AdsManager&)> body);
  // An SDK event handler of the ad in `slot`: posts `body`, which runs only while that ad is still
  // the one in the slot (an event of an ad replaced meanwhile was already on its way).
  template <class Ad, class... Args>
  std::function<void(Args...)> OnMainFrom(const std::shared_ptr<Ad>& ad, std::shared_ptr<Ad> AdsManager::*slot,
                                          std::function<void(AdsManager&)> body);

  float popupDelay = 3;
  std::string unityAdsId;
  bool unityAdsTestMode = false;
  bool isAdmobReady = false;
  std::shared_ptr<AdmobKeysConfigModel> admobConfigModel;
  BannerShown currentBanner = BannerShown::None;
  std::unique_ptr<UnityAdsManager> unityAdsManager;
  std::shared_ptr<Engine::BannerView> bannerView;
  std::shared_ptr<Engine::InterstitialAd> interstitialAd;
  std::shared_ptr<Engine::RewardedAd> rewardedAd;
  bool rewardedAdFailedToLoad = false;
  float waitTime = 0;
  Engine::RoutineHandle waitRoutine;
  bool rewardEarned = false;
  Callback OnRewardEarned;
  Callback OnAdsShown;
  Callback OnRewardedFailed;
  bool isPersonalizeAdsAdmob = false;
  bool isPersonalizeAdsUnity = false;
  std::string isAdmobNpa = "1";

  // Subscriptions that RequestBannerAdmob and the interstitial toggle remove again.
  unsigned long bannerLoadedId = 0, bannerClosedId = 0, bannerFailedId = 0;
  unsigned long interstitialClosedId = 0, interstitialShowFailedId = 0;
};

}  // namespace Quillfen
