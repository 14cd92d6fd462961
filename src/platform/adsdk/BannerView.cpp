#include "platform/adsdk/BannerView.h"

#include "platform/adsdk/TestAdNetwork.h"
#include "platform/adsdk/TestAdScreen.h"
#include "platform/host/Host.h"
#include "platform/widgets/Button.h"

namespace Engine {

std::shared_ptr<BannerView> BannerView::Create(std::string unitId, AdSize size, AdPosition position) {
  return std::make_shared<BannerView>(std::move(unitId), size, position);
}

// The strip is a scene object: only the main thread may remove it, and Destroy does. A banner
// dropped without Destroy leaves it to the end of the run, as a real banner stays on screen.
BannerView::~BannerView() = default;

template <class F>
void BannerView::Raise(F raise) {
  if (destroyed_) return;
  TestAdNetwork::Deliver([self = shared_from_this(), raise = std::move(raise)] {
    if (!self->destroyed_) raise(*self);
  });
}

void BannerView::LoadAd(const AdRequest& request) {
  TestAdNetwork::Record("AdKit", "load", "banner unit=" + unitId_ + " " + request.Describe());
  if (destroyed_) return;
  unsigned serial = ++loadSerial_;
  const AdFormatBehaviour& b = TestAdNetwork::Config().banner;
  std::weak_ptr<BannerView> weak = shared_from_this();
  TestAdNetwork::After(b.latency, [weak, serial, fills = b.fills, failure = b.failure] {
    auto self = weak.lock();
    if (!self || self->destroyed_ || serial != self->loadSerial_) return;
    if (!fills) {
      LoadAdError error{failure.find("Network") != std::string::npos ? 2 : 3, failure};
      self->Raise([error](BannerView& v) { v.OnBannerAdLoadFailed.Raise(error); });
      return;
    }
    self->loaded_ = true;
    if (!self->strip_) {
      GameObject* strip = TestAdScreen::OpenBannerStrip("TestBanner", "Test banner");
      auto* button = strip->GetComponentInChildren<Button>();
      if (!button) button = strip->AddComponent<Button>();
      button->onClick.AddListener([weak] {
        if (auto v = weak.lock()) {
          v->Raise([](BannerView& view) { view.OnAdOpened.Raise(); });
          v->Raise([](BannerView& view) { view.OnAdClosed.Raise(); });
        }
      });
      self->strip_ = Ref<GameObject>(strip);
    }
    self->strip_->SetActive(!self->hidden_);
    self->Raise([](BannerView& v) { v.OnBannerAdLoaded.Raise(); });
  });
}

void BannerView::Show() {
  hidden_ = false;
  if (GameObject* s = strip_.Get()) s->SetActive(true);
}

void BannerView::Hide() {
  hidden_ = true;
  if (GameObject* s = strip_.Get()) s->SetActive(false);
}

void BannerView::Destroy() {
  TestAdNetwork::Record("AdKit", "destroy", "banner unit=" + unitId_);
  destroyed_ = true;
  if (GameObject* s = strip_.Get()) Engine::Destroy(s);
  strip_ = {};
}

}  // namespace Engine
