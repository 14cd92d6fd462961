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

template <class... Args>
std::function<void(Args...)> AdsManager::OnMain(std::function<void(AdsManager&)> body) {
  // Copied on the delivery thread: the captures are a weak reference and a callable of such.
  return [self = Engine::Ref<AdsManager>(this), body = std::move(body)](Args...) {
    AdKit::RunOnMainThread([self, body] {
      if (AdsManager* m = self.Get()) body(*m);
    });
  };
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
  AdKit::RunOnMainThread([self] {
    AdsManager* m = self.Get();
    if (!m) return;
    m->CreateAndLoadInterstitial();
    m->CreateAndLoadRewardedAd();
    m->IsAdmobReady(true);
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
  Engine::Ref<AdsManager> self(this);
  AdKit::RunOnMainThread([self] {
    if (AdsManager* m = self.Get()) m->RequestBannerAdmob();
  });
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
  std::weak_ptr<Engine::BannerView> sender = bannerView;
  // An event of a banner replaced meanwhile was already on its way: it must not touch the state.
  auto fromCurrent = [sender](AdsManager& m) { return !sender.expired() && m.bannerView == sender.lock(); };
  bannerLoadedId = bannerView->OnBannerAdLoaded.Add(OnMain<>([fromCurrent](AdsManager& m) {
    if (fromCurrent(m)) m.HandleOnBannerLoaded();
  }));
  bannerClosedId = bannerView->OnAdClosed.Add(OnMain<>([fromCurrent](AdsManager& m) {
    if (fromCurrent(m)) m.HandleOnBannerClosed();
  }));
  bannerFailedId = bannerView->OnBannerAdLoadFailed.Add(OnMain<Engine::LoadAdError>([fromCurrent](AdsManager& m) {
    if (fromCurrent(m)) m.HandleOnBannerFailed();
  }));
  bannerView->LoadAd(CreateAdRequest());
}

void AdsManager::HandleOnBannerFailed() { CurrentBanner(BannerShown::None); }
void AdsManager::HandleOnBannerLoaded() { CurrentBanner(BannerShown::AdMob); }
void AdsManager::HandleOnBannerClosed() { CurrentBanner(BannerShown::None); }

// ------------------------------------------------------------------ interstitial

bool AdsManager::IsInterstitialLoaded() const { return interstitialAd && interstitialAd->IsLoaded(); }

void AdsManager::CreateAndLoadInterstitial() {
  Engine::Ref<AdsManager> self(this);
  AdKit::RunOnMainThread([self] {
    if (AdsManager* m = self.Get()) m->CreateAndLoadInterstitialAd();
  });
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
  std::weak_ptr<Engine::InterstitialAd> sender = interstitialAd;
  auto fromCurrent = [sender](AdsManager& m) { return !sender.expired() && m.interstitialAd == sender.lock(); };
  interstitialClosedId = interstitialAd->OnAdClosed.Add(OnMain<>([fromCurrent](AdsManager& m) {
    if (fromCurrent(m)) m.HandleOnInterstitialAdClosed();
  }));
  // An ad that cannot be shown is over as well: without this its continuation would wait forever.
  interstitialShowFailedId = interstitialAd->OnAdFailedToShow.Add(OnMain<std::string>([fromCurrent](AdsManager& m) {
    if (fromCurrent(m)) m.HandleOnInterstitialAdClosed();
  }));
  interstitialAd->Load(CreateAdRequest());
}

void AdsManager::ShowAdmobInterstitial(Callback callback) {
  if (callback) OnAdsShown = std::move(callback);
  if (IsInterstitialLoaded()) {
    Engine::Ref<AdsManager> self(this);
    AdKit::RunOnMainThread([self, ad = interstitialAd] {
      AdsManager* m = self.Get();
      // Destroyed by a toggle queued before this show: no ad will close, so the step is over.
      if (ad->IsDestroyed()) {
        if (m) m->InvokeAdsShown();
        return;
      }
      ad->Show();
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
  std::weak_ptr<Engine::RewardedAd> sender = rewardedAd;
  rewardedAd->OnUserEarnedReward.Add(OnMain<Engine::AdReward>([](AdsManager& m) { m.HandleUserEarnedReward(); }));
  rewardedAd->OnAdClosed.Add(OnMain<>([](AdsManager& m) { m.HandleOnRewardedAdClosed(); }));
  rewardedAd->OnAdFailedToLoad.Add(OnMain<Engine::LoadAdError>([sender](AdsManager& m) {
    // Only the ad in the slot decides whether the slot failed.
    if (!sender.expired() && m.rewardedAd == sender.lock()) m.HandleRewardedFailedToLoad();
  }));
  // A loaded ad that cannot be shown reports a failure (else neither continuation would run),
  // and a fresh ad is loaded for the next time.
  rewardedAd->OnAdFailedToShow.Add(OnMain<std::string>([sender](AdsManager& m) {
    if (sender.expired() || m.rewardedAd != sender.lock()) return;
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
  Engine::Ref<AdsManager> self(this);
  AdKit::RunOnMainThread([self] {
    if (AdsManager* m = self.Get()) m->CreateAndLoadRewardedAd();
  });
}

void AdsManager::ShowRewarded(Callback callbackEarned, Callback onFailCallback) {
  if (onFailCallback) OnRewardedFailed = std::move(onFailCallback);
  OnRewardEarned = std::move(callbackEarned);
  if (rewardedAd && rewardedAd->IsLoaded()) {
    Engine::Ref<AdsManager> self(this);
    AdKit::RunOnMainThread([self, ad = rewardedAd] {
      AdsManager* m = self.Get();
      if (ad->IsDestroyed()) {
        if (m) m->InvokeRewardedFailed();
        return;
      }
      ad->Show();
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
