// A full-screen AdKit rewarded ad for one ad unit: load with a request, show once, destroy.
// The test network grants the reward after TestAdConfig::rewardSeconds on screen; closing the ad
// earlier forfeits it.
//
// Threads: main thread only; every event is raised on the SDK's delivery thread (AdKit.h),
// OnUserEarnedReward before OnAdClosed. After Destroy no further event is raised.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/adsdk/AdRequest.h"
#include "platform/adsdk/SdkEvent.h"

namespace Engine {

struct AdReward {
  std::string type = "reward";
  double amount = 1;
};

class RewardedAd : public std::enable_shared_from_this<RewardedAd> {
 public:
  static std::shared_ptr<RewardedAd> Create(std::string unitId);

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
  SdkEvent<AdReward> OnUserEarnedReward;
  SdkEvent<> OnAdClosed;
  SdkEvent<std::string> OnAdFailedToShow;

  explicit RewardedAd(std::string unitId) : unitId_(std::move(unitId)) {}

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
