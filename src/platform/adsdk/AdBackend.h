// What an ad network does for the AdKit SDK, so that a network is a backend behind the SDK's
// classes: the classes (BannerView, InterstitialAd, RewardedAd, NativeAdLoader) keep each
// format's state, threading and events, and a backend only loads, shows and destroys, reporting
// back through AdEvents. testnetwork/TestAdNetwork.h is the built-in one; the app installs one (AdSdkRuntime.h).
//
// Threads: the SDK calls a backend on the main thread. A backend may report on any thread, at
// once inside the call or later; the SDK hands every event on to its delivery thread itself.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adsdk/AdRequest.h"

namespace Engine {

class GameObject;
class Texture;

enum class AdFormat { Banner, Interstitial, Rewarded, Native };
enum class AdSize { Banner, LargeBanner, MediumRectangle };
enum class AdPosition { Top, Bottom };

// "banner", "interstitial", "rewarded", "native".
std::string_view AdFormatName(AdFormat format);

struct AdReward {
  std::string type = "reward";
  double amount = 1;
};

// The parts of one native ad, as its network delivered them. Absent texts are std::nullopt.
struct NativeAdContent {
  std::optional<std::string> headline, body, callToAction, advertiser, store;
  double starRating = -1;  // negative: none
  std::shared_ptr<Texture> icon;
  std::vector<std::shared_ptr<Texture>> images;
  // Registers a view for one asset ("icon", "headline", "image"...); false when refused.
  std::function<bool(std::string_view asset, GameObject* view)> registerView;
};

// One ad unit's place on the screen and kind.
struct AdSlot {
  AdFormat format = AdFormat::Interstitial;
  std::string unitId;
  AdSize size = AdSize::Banner;           // banners
  AdPosition position = AdPosition::Bottom;
};

// What a network reports for one ad. Any thread.
class AdEvents {
 public:
  virtual ~AdEvents() = default;
  virtual void Loaded() {}
  virtual void NativeLoaded(NativeAdContent content) { (void)content; }
  virtual void LoadFailed(LoadAdError error) = 0;
  virtual void Opened() {}
  virtual void EarnedReward(AdReward reward) { (void)reward; }
  virtual void Closed() {}
  virtual void ShowFailed(std::string message) { (void)message; }
  // A tap on a banner that took the user out and back (click-through).
  virtual void Clicked() {}
};

// One ad of a network. The SDK calls Show only for a loaded full-screen ad; a banner shows by
// itself when it fills, and Show/Hide only say whether it may be on screen.
class BackendAd {
 public:
  virtual ~BackendAd() = default;
  virtual void Load(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() {}
  // Gone from the screen; no further event.
  virtual void Destroy() = 0;
  // What the ad puts on the screen, or null.
  virtual GameObject* ScreenObject() const { return nullptr; }
};

class AdKitBackend {
 public:
  virtual ~AdKitBackend() = default;
  // Called once per host; `done` once, when the network is ready.
  virtual void Initialize(std::function<void()> done) = 0;
  // An ad for `slot` whose events go to `events` while it lives.
  virtual std::unique_ptr<BackendAd> CreateAd(const AdSlot& slot, std::weak_ptr<AdEvents> events) = 0;
};

}  // namespace Engine
