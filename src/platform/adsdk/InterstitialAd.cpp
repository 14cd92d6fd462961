#include "platform/adsdk/InterstitialAd.h"

#include "platform/adsdk/TestAdNetwork.h"
#include "platform/adsdk/TestAdScreen.h"

namespace Engine {

std::shared_ptr<InterstitialAd> InterstitialAd::Create(std::string unitId) {
  return std::make_shared<InterstitialAd>(std::move(unitId));
}

template <class F>
void InterstitialAd::Raise(F raise) {
  if (destroyed_) return;
  TestAdNetwork::Deliver([self = shared_from_this(), raise = std::move(raise)] {
    if (!self->destroyed_) raise(*self);
  });
}

void InterstitialAd::Load(const AdRequest& request) {
  TestAdNetwork::Record("AdKit", "load", "interstitial unit=" + unitId_ + " " + request.Describe());
  if (destroyed_ || state_ == State::Showing) return;
  state_ = State::Loading;
  unsigned serial = ++loadSerial_;
  const AdFormatBehaviour& b = TestAdNetwork::Config().interstitial;
  std::weak_ptr<InterstitialAd> weak = shared_from_this();
  TestAdNetwork::After(b.latency, [weak, serial, fills = b.fills, failure = b.failure] {
    auto self = weak.lock();
    if (!self || self->destroyed_ || serial != self->loadSerial_ || self->state_ != State::Loading) return;
    if (fills) {
      self->state_ = State::Loaded;
      self->Raise([](InterstitialAd& ad) { ad.OnAdLoaded.Raise(); });
    } else {
      self->state_ = State::New;
      LoadAdError error{failure.find("Network") != std::string::npos ? 2 : 3, failure};
      self->Raise([error](InterstitialAd& ad) { ad.OnAdFailedToLoad.Raise(error); });
    }
  });
}

void InterstitialAd::Show() {
  TestAdNetwork::Record("AdKit", "show", "interstitial unit=" + unitId_);
  if (destroyed_ || state_ == State::Showing) return;
  if (state_ != State::Loaded || TestAdNetwork::Config().interstitial.showFails) {
    state_ = state_ == State::Loaded ? State::Shown : state_;
    Raise([](InterstitialAd& ad) { ad.OnAdFailedToShow.Raise("The ad is not ready to be shown"); });
    return;
  }
  state_ = State::Showing;
  std::weak_ptr<InterstitialAd> weak = shared_from_this();
  TestAdScreen::Open({.title = "Test ad",
                      .rewarded = false,
                      .rewardSeconds = 0,
                      .autoCloseSeconds = TestAdNetwork::Config().autoCloseSeconds,
                      .onReward = {},
                      .onClosed = [weak](bool) {
                        auto self = weak.lock();
                        if (!self) return;
                        self->state_ = State::Shown;
                        self->Raise([](InterstitialAd& ad) { ad.OnAdClosed.Raise(); });
                      }});
  Raise([](InterstitialAd& ad) { ad.OnAdOpened.Raise(); });
}

void InterstitialAd::Destroy() {
  TestAdNetwork::Record("AdKit", "destroy", "interstitial unit=" + unitId_);
  destroyed_ = true;
}

}  // namespace Engine
