// Advertising as the screens see it: consent choices, the banner, the interstitial step between
// screens, the first-interstitial wait and the combined rewarded flow. Callbacks may be empty.
// Properties are a getter and a setter of the same name. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "core/Contracts/AdmobKeysConfigModel.h"
#include "core/Contracts/BannerShown.h"

namespace Quillfen {

class IAdsManager {
 public:
  using Callback = std::function<void()>;
  virtual ~IAdsManager() = default;

  virtual bool IsAdmobReady() const = 0;
  virtual void IsAdmobReady(bool value) = 0;
  virtual void IsPersonalizeAdsAdmob(bool value) = 0;
  virtual void IsPersonalizeAdsUnity(bool value) = 0;
  virtual bool NeedShowConsentPage() const = 0;
  virtual std::shared_ptr<AdmobKeysConfigModel> AdmobConfigModel() const = 0;
  virtual void AdmobConfigModel(std::shared_ptr<AdmobKeysConfigModel> value) = 0;
  virtual BannerShown CurrentBanner() const = 0;
  virtual void CurrentBanner(BannerShown value) = 0;
  virtual float PopupDelay() const = 0;
  virtual void ShowBanner() = 0;
  virtual void CreateAndLoadInterstitial() = 0;
  virtual void ShowAdmobInterstitial(Callback callback) = 0;
  virtual void LoadAdmobInterstitial(bool withShow, Callback oFinish) = 0;
  virtual void ShowRewardedAdsCombined(Callback onResultCallback, Callback onFailCallback) = 0;
};

}  // namespace Quillfen
