#include "platform/adsdk/RewardedAd.h"

#include "platform/adsdk/TestAdNetwork.h"
#include "platform/adsdk/TestAdScreen.h"

namespace Engine {

std::shared_ptr<RewardedAd> RewardedAd::Create(std::string unitId) {
  return std::make_shared<RewardedAd>(std::move(unitId));
}

template <class F>
void RewardedAd::Raise(F raise) {
  if (destroyed_) return;
  TestAdNetwork::Deliver([self = shared_from_this(), raise = std::move(raise)] {
    if (!self->destroyed_) raise(*self);
  });
}

void RewardedAd::Load(const AdRequest& request) {
  TestAdNetwork::Record("AdKit", "load", "rewarded unit=" + unitId_ + " " + request.Describe());
  if (destroyed_ || state_ == State::Showing) return;
  state_ = State::Loading;
  unsigned serial = ++loadSerial_;
  const AdFormatBehaviour& b = TestAdNetwork::Config().rewarded;
  std::weak_ptr<RewardedAd> weak = shared_from_this();
  TestAdNetwork::After(b.latency, [weak, serial, fills = b.fills, failure = b.failure] {
    auto self = weak.lock();
    if (!self || self->destroyed_ || serial != self->loadSerial_ || self->state_ != State::Loading) return;
    if (fills) {
      self->state_ = State::Loaded;
      self->Raise([](RewardedAd& ad) { ad.OnAdLoaded.Raise(); });
    } else {
      self->state_ = State::New;
      LoadAdError error{failure.find("Network") != std::string::npos ? 2 : 3, failure};
      self->Raise([error](RewardedAd& ad) { ad.OnAdFailedToLoad.Raise(error); });
    }
  });
}

void RewardedAd::Show() {
  TestAdNetwork::Record("AdKit", "show", "rewarded unit=" + unitId_);
  if (destroyed_ || state_ == State::Showing) return;
  if (state_ != State::Loaded || TestAdNetwork::Config().rewarded.showFails) {
    state_ = state_ == State::Loaded ? State::Shown : state_;
    Raise([](RewardedAd& ad) { ad.OnAdFailedToShow.Raise("The ad is not ready to be shown"); });
    return;
  }
  state_ = State::Showing;
  std::weak_ptr<RewardedAd> weak = shared_from_this();
  TestAdScreen::Open({.title = "Test ad (rewarded)",
                      .rewarded = true,
                      .rewardSeconds = TestAdNetwork::Config().rewardSeconds,
                      .autoCloseSeconds = TestAdNetwork::Config().autoCloseSeconds,
                      .onReward =
                          [weak] {
                            if (auto self = weak.lock())
                              self->Raise([](RewardedAd& ad) { ad.OnUserEarnedReward.Raise(AdReward{}); });
                          },
                      .onClosed = [weak](bool) {
                        auto self = weak.lock();
                        if (!self) return;
                        self->state_ = State::Shown;
                        self->Raise([](RewardedAd& ad) { ad.OnAdClosed.Raise(); });
                      }});
  Raise([](RewardedAd& ad) { ad.OnAdOpened.Raise(); });
}

void RewardedAd::Destroy() {
  TestAdNetwork::Record("AdKit", "destroy", "rewarded unit=" + unitId_);
  destroyed_ = true;
}

}  // namespace Engine
