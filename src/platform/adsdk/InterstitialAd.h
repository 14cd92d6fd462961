// A full-screen AdKit interstitial for one ad unit: load with a request, show once, destroy.
// The test network draws it with TestAdScreen; it closes from its close button.
//
// Threads: main thread only; every event is raised on the SDK's delivery thread (AdKit.h).
// After Destroy no further event is raised.
//
//   auto ad = InterstitialAd::Create(unitId);
//   ad->OnAdClosed.Add([] { AdKit::RunOnMainThread([] { GoOn(); }); });
//   ad->Load(AdRequest().AddExtra("npa", "1"));
//   ...
//   if (ad->IsLoaded()) ad->Show();
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/adsdk/AdRequest.h"
#include "platform/adsdk/SdkEvent.h"

namespace Engine {

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
 public:
  static std::shared_ptr<InterstitialAd> Create(std::string unitId);

  void Load(const AdRequest& request);
  // From the load until the ad closes (also while it is on screen).
  bool IsLoaded() const { return state_ == State::Loaded || state_ == State::Showing; }
  // Shows a loaded ad; does nothing while it is on screen; otherwise raises OnAdFailedToShow.
  void Show();
  void Destroy();
  bool IsDestroyed() const { return destroyed_; }
  const std::string& UnitId() const { return unitId_; }

  SdkEvent<> OnAdLoaded;
  SdkEvent<LoadAdError> OnAdFailedToLoad;
  SdkEvent<> OnAdOpened;
  SdkEvent<> OnAdClosed;
  SdkEvent<std::string> OnAdFailedToShow;

  explicit InterstitialAd(std::string unitId) : unitId_(std::move(unitId)) {}

 private:
  enum class State { New, Loading, Loaded, Showing, Shown };
  template <class F>
  void Raise(F raise);

  std::string unitId_;
  State state_ = State::New;
  unsigned loadSerial_ = 0;
  std::atomic<bool> destroyed_{false};
};

}  // namespace Engine
