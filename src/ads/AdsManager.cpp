#include "ads/AdsManager.h"

#include "ads/AdmobKeysInitializer.h"
#include "core/AppCore.h"
#include "platform/adsdk/VideoAds.h"
#include "platform/host/Exceptions.h"
#include "platform/host/Host.h"
#include "platform/prefs/PreferenceStore.h"

namespace Quillfen {

using Engine::AdKit;

namespace {
Engine::PreferenceStore& Prefs() { return *Engine::PreferenceStore::Shared(); }

// Takes a continuation out before running it, so one that stores a new continuation (a
// navigation that passes through the interstitial step again) keeps it.
void RunOnce(IAdsManager::Callback& slot) {
  auto callback = std::move(slot);
  slot = nullptr;
  if (callback) callback();
}
}  // namespace

void AdsManager::PostTo(Engine::Ref<AdsManager> self, std::function<void(AdsManager&)> body) {
  AdKit::RunOnMainThread([self = std::move(self), body = std::move(body)] {
    if (AdsManager* m = self.Get()) body(*m);
  });
}

template <class... Args>
std::function<void(Args...)> AdsManager::OnMain(std::function<void(AdsManager&)> body) {
  // Copied on the delivery thread: the captures are a weak reference and a callable of such.
  return [self = Engine::Ref<AdsManager>(this), body = std::move(body)](Args...) { PostTo(self, body); };
}

template <class Ad, class... Args>
std::function<void(Args...)> AdsManager::OnMainFrom(const std::shared_ptr<Ad>& ad, std::shared_ptr<Ad> AdsManager::*slot,
                                                    std::function<void(AdsManager&)> body) {
  // An event of an ad replaced meanwhile was already on its way: it must not touch the state.
  return OnMain<Args...>([sender = std::weak_ptr<Ad>(ad), slot, body = std::move(body)](AdsManager& m) {
    if (!sender.expired() && m.*slot == sender.lock()) body(m);
  });
}

// ------------------------------------------------------------------ creation

void AdsManager::OnCreate() {
  unityAdsManager = std::make_unique<UnityAdsManager>(unityAdsId, unityAdsTestMode);

  if (Prefs().HasKey(IsAdmobNpaKey)) {
    isPersonalizeAdsAdmob = Prefs().GetString(IsAdmobNpaKey) == "0";
    isAdmobNpa = isPersonalizeAdsAdmob ? "0" : "1";
  } else {
    isPersonalizeAdsAdmob = false;
    isAdmobNpa = "1";
  }
  isPersonalizeAdsUnity = Prefs().HasKey(IsUnityAdsConsentKey) && Prefs().GetString(IsUnityAdsConsentKey) == "true";
  ChangeMetaDataPersonalizeAds(isPersonalizeAdsUnity);

  AdmobKeysInitializer* keys = AdmobKeysInitializer::Instance();
  if (!keys) throw Engine::NullReferenceException("AdsManager: no AdmobKeysInitializer was created before it");
  Engine::Ref<AdsManager> self(this);
  keys->CheckKeys([self](std::shared_ptr<AdmobKeysConfigModel> model) {
    AdsManager* m = self.Get();
    if (!m) return;
    m->AdmobConfigModel(std::move(model));
    AdKit::Initialize([self](const Engine::AdKitInitStatus& status) { HandleInitCompleteAction(self, status); });
  });
}

// Runs on the SDK's delivery thread: it only queues.
void AdsManager::HandleInitCompleteAction(Engine::Ref<AdsManager> self, const Engine::AdKitInitStatus&) {
  PostTo(std::move(self), [](AdsManager& m) {
    m.CreateAndLoadInterstitial();
    m.CreateAndLoadRewardedAd();
    m.IsAdmobReady(true);
  });
}

// ------------------------------------------------------------------ consent

void AdsManager::ChangeMetaDataPersonalizeAds(bool isPersonalizeAds) {
  std::string v = isPersonalizeAds ? "true" : "false";
  Engine::VideoAdsMetaData gdpr("gdpr");
  gdpr.Set("consent", v);
  Engine::VideoAds::SetMetaData(gdpr);
  Engine::VideoAdsMetaData privacy("privacy");
  privacy.Set("consent", v);
  Engine::VideoAds::SetMetaData(privacy);
}

void AdsManager::IsPersonalizeAdsAdmob(bool value) {
  isAdmobNpa = value ? "0" : "1";
  Prefs().SetString(IsAdmobNpaKey, isAdmobNpa);
  Prefs().Save();
}

void AdsManager::IsPersonalizeAdsUnity(bool value) {
  Prefs().SetString(IsUnityAdsConsentKey, value ? "true" : "false");
  Prefs().Save();
  ChangeMetaDataPersonalizeAds(value);
}

bool AdsManager::NeedShowConsentPage() const {
  if (!Prefs().HasKey(IsAdmobNpaKey)) return true;
  return !Prefs().HasKey(IsUnityAdsConsentKey);
}

Engine::AdRequest AdsManager::CreateAdRequest() const { return Engine::AdRequest().AddExtra("npa", isAdmobNpa); }

// ------------------------------------------------------------------ banner

void AdsManager::ShowBanner() {
  if (currentBanner == BannerShown::UnityAds) {
    unityAdsManager->ShowBanner();
    return;
  }
  PostTo(Engine::Ref<AdsManager>(this), [](AdsManager& m) { m.RequestBannerAdmob(); });
}

void AdsManager::RequestBannerAdmob() {
  if (!admobConfigModel) return;  // asked before the ad units are known: nothing to request yet
  std::string bannerId = admobConfigModel->BannerId;
  if (bannerView) {
    bannerView->OnBannerAdLoaded.Remove(bannerLoadedId);
    bannerView->OnAdClosed.Remove(bannerClosedId);
    bannerView->OnBannerAdLoadFailed.Remove(bannerFailedId);
    CurrentBanner(BannerShown::None);
    bannerView->Destroy();
  }
  bannerView = Engine::BannerView::Create(bannerId, Engine::AdSize::Banner, Engine::AdPosition::Bottom);
  bannerLoadedId = bannerView->OnBannerAdLoaded.Add(
      OnMainFrom(bannerView, &AdsManager::bannerView, [](AdsManager& m) { m.HandleOnBannerLoaded(); }));
  bannerClosedId = bannerView->OnAdClosed.Add(
      OnMainFrom(bannerView, &AdsManager::bannerView, [](AdsManager& m) { m.HandleOnBannerClosed(); }));
  bannerFailedId = bannerView->OnBannerAdLoadFailed.Add(OnMainFrom<Engine::BannerView, Engine::LoadAdError>(
      bannerView, &AdsManager::bannerView, [](AdsManager& m) { m.HandleOnBannerFailed(); }));
  bannerView->LoadAd(CreateAdRequest());
}

void AdsManager::HandleOnBannerFailed() { CurrentBanner(BannerShown::None); }
void AdsManager::HandleOnBannerLoaded() { CurrentBanner(BannerShown::AdMob); }
void AdsManager::HandleOnBannerClosed() { CurrentBanner(BannerShown::None); }

// ------------------------------------------------------------------ interstitial

bool AdsManager::IsInterstitialLoaded() const { return interstitialAd && interstitialAd->IsLoaded(); }

void AdsManager::CreateAndLoadInterstitial() {
  PostTo(Engine::Ref<AdsManager>(this), [](AdsManager& m) { m.CreateAndLoadInterstitialAd(); });
}

void AdsManager::CreateAndLoadInterstitialAd() {
  if (interstitialAd) {
    interstitialAd->OnAdClosed.Remove(interstitialClosedId);
    interstitialAd->OnAdFailedToShow.Remove(interstitialShowFailedId);
    interstitialAd->Destroy();
    interstitialAd = nullptr;
    return;
  }
  if (!admobConfigModel) return;  // the ad units are not known yet
  interstitialAd = Engine::InterstitialAd::Create(admobConfigModel->InterstitialAdId);
  interstitialClosedId = interstitialAd->OnAdClosed.Add(
      OnMainFrom(interstitialAd, &AdsManager::interstitialAd, [](AdsManager& m) { m.HandleOnInterstitialAdClosed(); }));
  // An ad that cannot be shown is over as well: without this its continuation would wait forever.
  interstitialShowFailedId = interstitialAd->OnAdFailedToShow.Add(OnMainFrom<Engine::InterstitialAd, std::string>(
      interstitialAd, &AdsManager::interstitialAd, [](AdsManager& m) { m.HandleOnInterstitialAdClosed(); }));
  interstitialAd->Load(CreateAdRequest());
}

void AdsManager::ShowAdmobInterstitial(Callback callback) {
  if (callback) OnAdsShown = std::move(callback);
  if (IsInterstitialLoaded()) {
    PostTo(Engine::Ref<AdsManager>(this), [ad = interstitialAd](AdsManager& m) {
      // Destroyed by a toggle queued before this show: no ad will close, so the step is over.
      if (ad->IsDestroyed()) m.InvokeAdsShown();
      else ad->Show();
    });
    return;
  }
  CreateAndLoadInterstitial();
  if (unityAdsManager->IsVideoAdReady(UnityAdsManager::InterstitialPlacement)) {
    Engine::Ref<AdsManager> self(this);
    unityAdsManager->ShowUnityAd(UnityAdsManager::InterstitialPlacement, [self](UnityAdsManager::ShowCompletionState) {
      if (AdsManager* m = self.Get()) m->InvokeAdsShown();
    });
  } else {
    InvokeAdsShown();
  }
}

void AdsManager::HandleOnInterstitialAdClosed() {
  InvokeAdsShown();
  CreateAndLoadInterstitialAd();
}

void AdsManager::InvokeAdsShown() { RunOnce(OnAdsShown); }

// ------------------------------------------------------------------ first-interstitial wait

void AdsManager::LoadAdmobInterstitial(bool withShow, Callback oFinish) {
  if (AppCore::IsInternetConnected() || AppCore::IsFirstAdRun()) {
    waitRoutine = StartRoutine(LoadInterstitialsAdmob(withShow, std::move(oFinish)));
  } else if (oFinish) {
    oFinish();
  }
}

Engine::Routine AdsManager::LoadInterstitialsAdmob(bool withShow, Callback onFinish) {
  if (onFinish) OnAdsShown = std::move(onFinish);
  if (!AppCore::IsFirstAdRun()) {
    if (IsInterstitialLoaded()) {
      if (withShow) ShowAdmobInterstitial(nullptr);
      else InvokeAdsShown();
    } else {
      waitRoutine = StartRoutine(LoadInterstititalsUnity(withShow));
    }
    co_return;
  }
  waitTime = 0;
  const float step = 0.1f;
  for (;;) {
    if (IsInterstitialLoaded()) {
      AppCore::IsFirstAdRun(false);
      if (withShow) ShowAdmobInterstitial(nullptr);
      else InvokeAdsShown();
      co_return;
    }
    waitTime += step;
    if (waitTime >= popupDelay) {
      // This routine ends here, in place of being stopped through the handle.
      waitRoutine = StartRoutine(LoadInterstititalsUnity(withShow));
      co_return;
    }
    co_await Engine::WaitForSeconds{step};
  }
}

Engine::Routine AdsManager::LoadInterstititalsUnity(bool withShow) {
  waitTime = 0;
  const float step = 0.1f;
  if (!AppCore::IsFirstAdRun()) {
    if (unityAdsManager->IsVideoAdReady(UnityAdsManager::InterstitialPlacement) && withShow) {
      Engine::Ref<AdsManager> self(this);
      unityAdsManager->ShowUnityAd(UnityAdsManager::InterstitialPlacement, [self](UnityAdsManager::ShowCompletionState) {
        if (AdsManager* m = self.Get()) m->InvokeAdsShown();
      });
    } else {
      InvokeAdsShown();
    }
    co_return;
  }
  for (;;) {
    if (unityAdsManager->IsVideoAdReady(UnityAdsManager::InterstitialPlacement)) {
      InvokeAdsShown();
      AppCore::IsFirstAdRun(false);
      co_return;
    }
    waitTime += step;
    if (waitTime >= popupDelay) {
      AppCore::IsFirstAdRun(false);
      InvokeAdsShown();
      waitTime = 0;
      co_return;
    }
    co_await Engine::WaitForSeconds{step};
  }
}

// ------------------------------------------------------------------ rewarded

bool AdsManager::IsRewardedAdLoaded() const { return rewardedAd && rewardedAd->IsLoaded() && !rewardedAdFailedToLoad; }

void AdsManager::CreateAndLoadRewardedAd() {
  rewardedAdFailedToLoad = false;
  if (!admobConfigModel) return;  // the ad units are not known yet
  rewardedAd = Engine::RewardedAd::Create(admobConfigModel->RewardedAdId);
  rewardedAd->OnUserEarnedReward.Add(OnMain<Engine::AdReward>([](AdsManager& m) { m.HandleUserEarnedReward(); }));
  rewardedAd->OnAdClosed.Add(OnMain<>([](AdsManager& m) { m.HandleOnRewardedAdClosed(); }));
  // Only the ad in the slot decides whether the slot failed.
  rewardedAd->OnAdFailedToLoad.Add(OnMainFrom<Engine::RewardedAd, Engine::LoadAdError>(
      rewardedAd, &AdsManager::rewardedAd, [](AdsManager& m) { m.HandleRewardedFailedToLoad(); }));
  // A loaded ad that cannot be shown reports a failure (else neither continuation would run),
  // and a fresh ad is loaded for the next time.
  rewardedAd->OnAdFailedToShow.Add(
      OnMainFrom<Engine::RewardedAd, std::string>(rewardedAd, &AdsManager::rewardedAd, [](AdsManager& m) {
        m.InvokeRewardedFailed();
        m.CreateAndLoadRewardedAd();
      }));
  rewardedAd->Load(CreateAdRequest());
}

void AdsManager::HandleRewardedFailedToLoad() { rewardedAdFailedToLoad = true; }
void AdsManager::HandleUserEarnedReward() { rewardEarned = true; }

void AdsManager::HandleOnRewardedAdClosed() {
  if (rewardEarned && OnRewardEarned) OnRewardEarned();
  rewardEarned = false;
  RunOnce(OnAdsShown);
  PostTo(Engine::Ref<AdsManager>(this), [](AdsManager& m) { m.CreateAndLoadRewardedAd(); });
}

void AdsManager::ShowRewarded(Callback callbackEarned, Callback onFailCallback) {
  if (onFailCallback) OnRewardedFailed = std::move(onFailCallback);
  OnRewardEarned = std::move(callbackEarned);
  if (rewardedAd && rewardedAd->IsLoaded()) {
    PostTo(Engine::Ref<AdsManager>(this), [ad = rewardedAd](AdsManager& m) {
      if (ad->IsDestroyed()) m.InvokeRewardedFailed();
      else ad->Show();
    });
  } else {
    InvokeRewardedFailed();
  }
}

void AdsManager::InvokeRewardedFailed() { RunOnce(OnRewardedFailed); }

void AdsManager::ShowRewardedAdsCombined(Callback onResultCallback, Callback onFailCallback) {
  // Replaced on every call, also by none: a failure continuation left from an earlier flow
  // must not run for this one.
  OnRewardedFailed = onFailCallback;
  if (IsRewardedAdLoaded()) {
    ShowRewarded(
        [onResultCallback] {
          if (onResultCallback) onResultCallback();
        },
        onFailCallback);
    return;
  }
  if (unityAdsManager->IsVideoAdReady(UnityAdsManager::RewardedPlacement)) {
    Engine::Ref<AdsManager> self(this);
    unityAdsManager->ShowUnityAd(UnityAdsManager::RewardedPlacement,
                                 [self, onResultCallback](UnityAdsManager::ShowCompletionState state) {
                                   AdsManager* m = self.Get();
                                   if (state == UnityAdsManager::ShowCompletionState::Completed) {
                                     if (onResultCallback) onResultCallback();
                                   } else if (m) {
                                     m->InvokeRewardedFailed();
                                   }
                                 });
    return;
  }
  InvokeRewardedFailed();
}

}  // namespace Quillfen
