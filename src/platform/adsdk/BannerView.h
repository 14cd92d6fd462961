// An AdKit banner for one ad unit, at a position on the screen. Loading shows it when it fills
// (unless hidden); a tap on the test banner plays a click-through: OnAdOpened, then OnAdClosed.
//
// Threads: main thread only; every event is raised on the SDK's delivery thread (AdKit.h).
// After Destroy no further event is raised and the banner is gone from the screen.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/adsdk/AdRequest.h"
#include "platform/adsdk/SdkEvent.h"
#include "platform/host/Object.h"

namespace Engine {

class GameObject;

enum class AdSize { Banner, LargeBanner, MediumRectangle };
enum class AdPosition { Top, Bottom };

class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  static std::shared_ptr<BannerView> Create(std::string unitId, AdSize size, AdPosition position);

  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();
  bool IsLoaded() const { return loaded_; }
  bool IsDestroyed() const { return destroyed_; }
  // The banner on the screen, or null.
  GameObject* ScreenObject() const { return strip_.Get(); }
  const std::string& UnitId() const { return unitId_; }
  AdSize Size() const { return size_; }
  AdPosition Position() const { return position_; }

  SdkEvent<> OnBannerAdLoaded;
  SdkEvent<LoadAdError> OnBannerAdLoadFailed;
  SdkEvent<> OnAdOpened;
  SdkEvent<> OnAdClosed;

  BannerView(std::string unitId, AdSize size, AdPosition position)
      : unitId_(std::move(unitId)), size_(size), position_(position) {}
  ~BannerView();

 private:
  template <class F>
  void Raise(F raise);

  std::string unitId_;
  AdSize size_;
  AdPosition position_;
  bool loaded_ = false;
  bool hidden_ = false;
  unsigned loadSerial_ = 0;
  Ref<GameObject> strip_;
  std::atomic<bool> destroyed_{false};
};

}  // namespace Engine
