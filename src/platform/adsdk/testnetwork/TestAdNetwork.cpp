#include "platform/adsdk/testnetwork/TestAdNetwork.h"

#include <atomic>

#include <fmt/format.h>

#include "platform/adsdk/testnetwork/TestAdScreen.h"
#include "platform/host/Exceptions.h"
#include "platform/host/Host.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Texture.h"

namespace Engine {

// Hidden holder of the network's timers: routines, so latencies are frame time.
class TestAdNetworkTimers : public Behaviour {};

namespace {

// A 16x16 opaque PNG with a warm gradient: the test network's pictures only need to decode and
// to show that something was drawn.
const std::vector<std::uint8_t> kPixelPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x91, 0x68,
    0x36, 0x00, 0x00, 0x01, 0x34, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0xed, 0xd1, 0x11, 0xba, 0x28,
    0x21, 0x00, 0x80, 0xd1, 0xbb, 0xa0, 0x28, 0x8a, 0xa2, 0x28, 0x8a, 0xa2, 0xa8, 0xef, 0xca, 0xc8,
    0xc8, 0x48, 0x92, 0x24, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24, 0xb3, 0xa5, 0x7f, 0x29, 0x6f, 0x96,
    0xf0, 0x16, 0x70, 0x17, 0x70, 0xe8, 0xfc, 0xf0, 0x2b, 0xb8, 0x04, 0xb7, 0xe0, 0x11, 0x24, 0x41,
    0x16, 0x14, 0x41, 0x15, 0x34, 0x41, 0x17, 0x0c, 0xc1, 0x14, 0x2c, 0xc1, 0x16, 0x1c, 0xc1, 0x2b,
    0x7e, 0xf8, 0x95, 0x5c, 0x92, 0x5b, 0xf2, 0x48, 0x92, 0x24, 0x4b, 0x8a, 0xa4, 0x4a, 0x9a, 0xa4,
    0x4b, 0x86, 0x64, 0x4a, 0x96, 0x64, 0x4b, 0x8e, 0xe4, 0x95, 0x1f, 0x50, 0x5c, 0x8a, 0x5b, 0xf1,
    0x28, 0x92, 0x22, 0x2b, 0x8a, 0xa2, 0x2a, 0x9a, 0xa2, 0x2b, 0x86, 0x62, 0x2a, 0x96, 0x62, 0x2b,
    0x8e, 0xe2, 0x55, 0x1f, 0xd0, 0x5c, 0x9a, 0x5b, 0xf3, 0x68, 0x92, 0x26, 0x6b, 0x8a, 0xa6, 0x6a,
    0x9a, 0xa6, 0x6b, 0x86, 0x66, 0x6a, 0x96, 0x66, 0x6b, 0x8e, 0xe6, 0xd5, 0x1f, 0x30, 0x5c, 0x86,
    0xdb, 0xf0, 0x18, 0x92, 0x21, 0x1b, 0x8a, 0xa1, 0x1a, 0x9a, 0xa1, 0x1b, 0x86, 0x61, 0x1a, 0x96,
    0x61, 0x1b, 0x8e, 0xe1, 0x35, 0x1f, 0xb0, 0x5c, 0x96, 0xdb, 0xf2, 0x58, 0x92, 0x25, 0x5b, 0x8a,
    0xa5, 0x5a, 0x9a, 0xa5, 0x5b, 0x86, 0x65, 0x5a, 0x96, 0x65, 0x5b, 0x8e, 0xe5, 0xb5, 0x1f, 0x70,
    0x5c, 0x8e, 0xdb, 0xf1, 0x38, 0x92, 0x23, 0x3b, 0x8a, 0xa3, 0x3a, 0x9a, 0xa3, 0x3b, 0x86, 0x63,
    0x3a, 0x96, 0x63, 0x3b, 0x8e, 0xe3, 0x75, 0x1f, 0xf0, 0x5c, 0x9e, 0xdb, 0xf3, 0x78, 0x92, 0x27,
    0x7b, 0x8a, 0xa7, 0x7a, 0x9a, 0xa7, 0x7b, 0x86, 0x67, 0x7a, 0x96, 0x67, 0x7b, 0x8e, 0xe7, 0xf5,
    0x1f, 0x08, 0x5c, 0x81, 0x3b, 0xf0, 0x04, 0x52, 0x20, 0x07, 0x4a, 0xa0, 0x06, 0x5a, 0xa0, 0x07,
    0x46, 0x60, 0x06, 0x56, 0x60, 0x07, 0x4e, 0xe0, 0x0d, 0x1f, 0x88, 0x5c, 0x91, 0x3b, 0xf2, 0x44,
    0x52, 0x24, 0x47, 0x4a, 0xa4, 0x46, 0x5a, 0xa4, 0x47, 0x46, 0x64, 0x46, 0x56, 0x64, 0x47, 0x4e,
    0xe4, 0x8d, 0x3f, 0x7f, 0xd3, 0xff, 0x31, 0xfd, 0x0f, 0x09, 0x04, 0xac, 0x10, 0x9f, 0x3c, 0x2a,
    0xcc, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

Routine Timer(float seconds, std::weak_ptr<TestAdNetwork> network, std::function<void()> action) {
  co_await WaitForSeconds{seconds};
  if (!network.expired() && action) action();
}

LoadAdError ErrorFor(const std::string& failure) {
  return {failure.find("Network") != std::string::npos ? 2 : 3, failure};
}

// One AdKit ad of the test network. Its state is shared with the timers that answer it, which
// find it gone once the SDK destroyed it.
class TestAd final : public BackendAd {
 public:
  TestAd(std::weak_ptr<TestAdNetwork> network, AdSlot slot, std::weak_ptr<AdEvents> events)
      : core_(std::make_shared<Core>()) {
    core_->network = std::move(network);
    core_->slot = std::move(slot);
    core_->events = std::move(events);
  }
  ~TestAd() override { core_->dead = true; }

  void Load(const AdRequest&) override {
    auto network = core_->network.lock();
    if (!network || core_->dead) return;
    const TestAdConfig& c = network->Settings();
    const AdFormatBehaviour& b = Behaviour(c);
    unsigned serial = ++core_->serial;
    network->After(b.latency, [weak = std::weak_ptr<Core>(core_), serial, fills = b.fills, failure = b.failure,
                               content = c.nativeContent, nativeSerial = IsNative() ? network->NextNativeSerial() : 0] {
      auto core = weak.lock();
      if (!core || core->dead) return;
      // A banner's newer load answers for the older ones.
      if (core->slot.format == AdFormat::Banner && serial != core->serial) return;
      auto events = core->events.lock();
      if (!events) return;
      if (!fills) return events->LoadFailed(ErrorFor(failure));
      switch (core->slot.format) {
        case AdFormat::Native: return events->NativeLoaded(NativeContent(content, nativeSerial));
        case AdFormat::Banner: ShowStrip(core);
        [[fallthrough]];
        default: events->Loaded();
      }
    });
  }

  void Show() override {
    auto network = core_->network.lock();
    auto events = core_->events.lock();
    if (!network || !events || core_->dead) return;
    if (core_->slot.format == AdFormat::Banner) {
      core_->hidden = false;
      if (GameObject* s = core_->strip.Get()) s->SetActive(true);
      return;
    }
    const TestAdConfig& c = network->Settings();
    if (Behaviour(c).showFails) return events->ShowFailed("The ad is not ready to be shown");
    bool rewarded = core_->slot.format == AdFormat::Rewarded;
    std::weak_ptr<Core> weak = core_;
    auto live = [weak]() -> std::shared_ptr<AdEvents> {
      auto core = weak.lock();
      return core && !core->dead ? core->events.lock() : nullptr;
    };
    TestAdScreen::Open({.title = rewarded ? "Test ad (rewarded)" : "Test ad",
                        .rewarded = rewarded,
                        .rewardSeconds = rewarded ? c.rewardSeconds : 0,
                        .autoCloseSeconds = c.autoCloseSeconds,
                        .onReward = [live] {
                          if (auto e = live()) e->EarnedReward(AdReward{});
                        },
                        .onClosed = [live](bool) {
                          if (auto e = live()) e->Closed();
                        }});
    events->Opened();
  }

  void Hide() override {
    core_->hidden = true;
    if (GameObject* s = core_->strip.Get()) s->SetActive(false);
  }

  void Destroy() override {
    core_->dead = true;
    if (GameObject* s = core_->strip.Get()) Engine::Destroy(s);
    core_->strip = {};
  }

  GameObject* ScreenObject() const override { return core_->strip.Get(); }

 private:
  struct Core {
    std::weak_ptr<TestAdNetwork> network;
    AdSlot slot;
    std::weak_ptr<AdEvents> events;
    // The SDK's ad may be let go on the delivery thread, where its last event held it.
    std::atomic<bool> dead{false};
    unsigned serial = 0;
    bool hidden = false;
    Ref<GameObject> strip;
  };

  bool IsNative() const { return core_->slot.format == AdFormat::Native; }

  const AdFormatBehaviour& Behaviour(const TestAdConfig& c) const {
    switch (core_->slot.format) {
      case AdFormat::Banner: return c.banner;
      case AdFormat::Interstitial: return c.interstitial;
      case AdFormat::Rewarded: return c.rewarded;
      case AdFormat::Native: return c.native;
    }
    return c.interstitial;
  }

  static NativeAdContent NativeContent(const TestNativeAdContent& content, int serial) {
    NativeAdContent out;
    out.headline = content.headline;
    out.body = content.body;
    out.callToAction = content.callToAction;
    out.advertiser = content.advertiser;
    out.store = content.store;
    out.starRating = content.starRating;
    if (content.hasIcon) out.icon = Texture::FromMemory(fmt::format("test-native-icon-{}", serial), kPixelPng);
    for (int i = 0; i < content.imageCount; ++i)
      out.images.push_back(Texture::FromMemory(fmt::format("test-native-image-{}-{}", serial, i), kPixelPng));
    out.registerView = [accepts = content.acceptsViews](std::string_view, GameObject*) { return accepts; };
    return out;
  }

  static void ShowStrip(const std::shared_ptr<Core>& core) {
    if (!core->strip) {
      GameObject* strip = TestAdScreen::OpenBannerStrip("TestBanner", "Test banner");
      auto* button = strip->GetComponentInChildren<Button>();
      if (!button) button = strip->AddComponent<Button>();
      button->onClick.AddListener([weak = std::weak_ptr<Core>(core)] {
        auto c = weak.lock();
        if (!c || c->dead) return;
        if (auto events = c->events.lock()) events->Clicked();
      });
      core->strip = Ref<GameObject>(strip);
    }
    core->strip->SetActive(!core->hidden);
  }

  std::shared_ptr<Core> core_;
};

}  // namespace

bool ParseAdProfile(std::string_view text, AdProfile& profile) {
  if (text == "fill") profile = AdProfile::Fill;
  else if (text == "nofill") profile = AdProfile::NoFill;
  else if (text == "slow") profile = AdProfile::Slow;
  else if (text == "offline") profile = AdProfile::Offline;
  else return false;
  return true;
}

std::string_view AdProfileName(AdProfile profile) {
  switch (profile) {
    case AdProfile::Fill: return "fill";
    case AdProfile::NoFill: return "nofill";
    case AdProfile::Slow: return "slow";
    case AdProfile::Offline: return "offline";
  }
  return "fill";
}

TestAdConfig TestAdConfig::ForProfile(AdProfile profile) {
  TestAdConfig c;
  auto every = [&c](auto&& change) {
    for (AdFormatBehaviour* f : {&c.banner, &c.interstitial, &c.rewarded, &c.native, &c.videoInterstitial,
                                 &c.videoRewarded, &c.videoBanner})
      change(*f);
  };
  switch (profile) {
    case AdProfile::Fill:
      break;
    case AdProfile::NoFill:
      every([](AdFormatBehaviour& f) {
        f.fills = false;
        f.latency = 0.8f;
      });
      break;
    case AdProfile::Slow:
      every([](AdFormatBehaviour& f) { f.latency = 8; });
      break;
    case AdProfile::Offline:
      every([](AdFormatBehaviour& f) {
        f.fills = false;
        f.latency = 0.5f;
        f.failure = "Network error: no connection";
      });
      c.videoInitFails = true;
      break;
  }
  return c;
}

TestAdNetwork::~TestAdNetwork() {
  // With its host gone its objects are too; otherwise (another network installed) they go now.
  if (Host::HasCurrent())
    for (Ref<GameObject>* r : {&timers_, &videoBanner_})
      if (GameObject* go = r->Get()) DestroyImmediate(go);
}

TestAdNetwork& TestAdNetwork::InstallOn(Host& host, TestAdConfig config) {
  auto network = std::make_shared<TestAdNetwork>(std::move(config));
  AdSdkRuntime::Install(host, network, network);
  return *network;
}

TestAdNetwork& TestAdNetwork::Current() {
  AdSdkRuntime* runtime = AdSdkRuntime::Existing();
  if (!runtime) return InstallOn(Host::Current());
  auto* network = dynamic_cast<TestAdNetwork*>(runtime->SharedAdKit().get());
  if (!network) throw InvalidOperationException("The ads of this host are not served by the test network");
  return *network;
}

std::vector<AdNetworkRecord> TestAdNetwork::Records() { return AdSdkRuntime::Current().Records(); }

int TestAdNetwork::Count(std::string_view sdk, std::string_view kind, std::string_view detailFragment) {
  return AdSdkRuntime::Current().Count(sdk, kind, detailFragment);
}

void TestAdNetwork::ClearRecords() { AdSdkRuntime::Current().ClearRecords(); }

void TestAdNetwork::After(float seconds, std::function<void()> action) {
  if (!timers_) {
    GameObject* go = GameObject::Create("TestAdNetwork");
    DontDestroyOnLoad(go);
    go->AddComponent<TestAdNetworkTimers>();
    timers_ = Ref<GameObject>(go);
  }
  timers_->GetComponent<TestAdNetworkTimers>()->StartRoutine(Timer(seconds, weak_from_this(), std::move(action)));
}

// ---------------------------------------------------------------- AdKit

void TestAdNetwork::Initialize(std::function<void()> done) { After(config_.initLatency, std::move(done)); }

std::unique_ptr<BackendAd> TestAdNetwork::CreateAd(const AdSlot& slot, std::weak_ptr<AdEvents> events) {
  return std::make_unique<TestAd>(weak_from_this(), slot, std::move(events));
}

// ---------------------------------------------------------------- VideoAds

const AdFormatBehaviour& TestAdNetwork::VideoBehaviour(const std::string& placementId) const {
  if (placementId.find("Rewarded") != std::string::npos) return config_.videoRewarded;
  if (placementId.find("Banner") != std::string::npos) return config_.videoBanner;
  return config_.videoInterstitial;
}

void TestAdNetwork::Initialize(const std::string& gameId, bool, std::function<void(bool ready)> done) {
  bool fails = config_.videoInitFails || gameId.empty();
  After(config_.videoInitLatency, [done = std::move(done), fails] { done(!fails); });
}

void TestAdNetwork::Load(const std::string& placementId, Answer done) {
  const AdFormatBehaviour& b = VideoBehaviour(placementId);
  After(b.latency, [done = std::move(done), fills = b.fills, failure = b.failure] { done(fills, failure); });
}

void TestAdNetwork::Show(const std::string& placementId, ShowEvents events) {
  if (VideoBehaviour(placementId).showFails)
    return events.failed(VideoAdsShowError::VideoPlayerError, "The video could not be played");
  bool rewarded = placementId.find("Rewarded") != std::string::npos;
  auto completed = events.completed;
  TestAdScreen::Open({.title = rewarded ? "Test video (rewarded)" : "Test video",
                      .rewarded = rewarded,
                      .rewardSeconds = config_.rewardSeconds,
                      .autoCloseSeconds = config_.autoCloseSeconds,
                      .onReward = {},
                      .onClosed = [completed, rewarded](bool rewardGranted) {
                        completed(!rewarded || rewardGranted ? VideoAdsShowCompletionState::Completed
                                                             : VideoAdsShowCompletionState::Skipped);
                      }});
  events.started();
}

void TestAdNetwork::LoadBanner(const std::string& placementId, Answer done) { Load(placementId, std::move(done)); }

void TestAdNetwork::ShowBanner(const std::string&) {
  if (!videoBanner_) videoBanner_ = Ref<GameObject>(TestAdScreen::OpenBannerStrip("TestVideoBanner", "Test video banner"));
  videoBanner_->SetActive(true);
}

bool TestAdNetwork::HideBanner(bool destroy) {
  GameObject* strip = videoBanner_.Get();
  if (!strip) return false;
  if (destroy) {
    Engine::Destroy(strip);
    videoBanner_ = {};
  } else {
    strip->SetActive(false);
  }
  return true;
}

}  // namespace Engine
