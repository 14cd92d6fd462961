// The built-in test network behind both ad SDKs (AdKit.h, VideoAds.h). No network traffic at all:
// every request is answered after a latency in frame time (virtual time on the headless host),
// with a fill or a failure chosen by the configuration, and every listener is called from the
// network's delivery thread, as a real SDK calls back from its own threads.
//
// Threads: the SDK calls (load, show, destroy...) and everything here are main thread only,
// except what the delivery thread does. While an event is queued for delivery an
// OutsideWork::Token is held, so a headless host does not start its next frame until the listener
// has returned; a listener that posts to the main-thread queue thus sees its action run in the
// very next frame, on every run. Events are delivered one at a time, in the order they were
// scheduled.
//
// Profiles (--ads PROFILE): "fill" (the default: everything loads after a short latency),
// "nofill" (every load fails), "slow" (loads take 8 s, longer than the first-interstitial wait),
// "offline" (loads fail with a network error, the video network does not initialize).
//
//   Engine::TestAdNetwork::UseProfile(Engine::AdProfile::NoFill);
//   auto config = Engine::TestAdNetwork::Config();
//   config.interstitial.latency = 1.2f;
//   Engine::TestAdNetwork::Configure(config);
//   ...
//   Engine::TestAdNetwork::Reset();   // tests: before the host they ran on goes away
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class MainThreadQueue;

enum class AdProfile { Fill, NoFill, Slow, Offline };

// "fill", "nofill", "slow", "offline"; false for anything else.
bool ParseAdProfile(std::string_view text, AdProfile& profile);
std::string_view AdProfileName(AdProfile profile);

// How one kind of request is answered.
struct AdFormatBehaviour {
  bool fills = true;
  float latency = 1;                  // seconds of frame time until the answer
  std::string failure = "No fill";    // the failure message when it does not fill
  bool showFails = false;             // a loaded ad fails to show (full-screen formats)
};

// What a native ad of the test network carries. Absent texts are std::nullopt.
struct TestNativeAdContent {
  std::optional<std::string> headline = "Test ad: Block Builder Tools";
  std::optional<std::string> body = "A test native ad from the built-in network.";
  std::optional<std::string> callToAction = "Install";
  std::optional<std::string> advertiser = "Test advertiser";
  std::optional<std::string> store = "Test store";
  double starRating = 4.5;  // negative: none
  bool hasIcon = true;
  int imageCount = 1;
  bool acceptsViews = true;  // whether view registrations are accepted
};

struct TestAdConfig {
  // AdKit
  float initLatency = 0.3f;
  AdFormatBehaviour banner{true, 0.8f};
  AdFormatBehaviour interstitial{true, 1.2f};
  AdFormatBehaviour rewarded{true, 1.5f};
  AdFormatBehaviour native{true, 1.0f};
  TestNativeAdContent nativeContent;
  // VideoAds
  float videoInitLatency = 0.3f;
  bool videoInitFails = false;
  AdFormatBehaviour videoInterstitial{true, 1.0f};
  AdFormatBehaviour videoRewarded{true, 1.0f};
  AdFormatBehaviour videoBanner{true, 0.8f};
  // Full-screen test ads
  float rewardSeconds = 5;     // a rewarded ad grants its reward after this long on screen
  float autoCloseSeconds = 0;  // closes a full-screen ad by itself after this long; 0: only its close button

  static TestAdConfig ForProfile(AdProfile profile);
};

// One thing the SDKs were asked to do, for tests and dumps: kind is "init", "load", "show",
// "destroy", "metadata", "banner-load", "banner-show", "banner-hide"...; detail says what.
struct AdNetworkRecord {
  double time;
  std::string sdk;  // "AdKit" or "VideoAds"
  std::string kind;
  std::string detail;
};

class TestAdNetwork {
 public:
  static void UseProfile(AdProfile profile) { Configure(TestAdConfig::ForProfile(profile)); }
  static void Configure(const TestAdConfig& config);
  static const TestAdConfig& Config();

  static std::vector<AdNetworkRecord> Records();
  static int Count(std::string_view sdk, std::string_view kind, std::string_view detailFragment = {});
  static void ClearRecords();

  // Forgets everything: drops timers and events not yet delivered (waiting for the delivery under
  // way), closes a shown test ad, forgets both SDKs' initialization, and goes back to the "fill"
  // profile. Tests call it before and after each case, while their host still lives; the app
  // calls it once at exit before its host goes away (a delivery posts to that host's queue).
  static void Reset();

  // --- for the SDK classes
  // Runs `action` on the main thread after `seconds` of frame time of the current host.
  static void After(float seconds, std::function<void()> action);
  // Runs `event` on the delivery thread. Main thread only.
  static void Deliver(std::function<void()> event);
  // The main-thread queue of the host that scheduled the event under delivery, on the delivery
  // thread; null elsewhere.
  static MainThreadQueue* DeliveryQueue();
  static void Record(std::string sdk, std::string kind, std::string detail);
  // Increases with every Reset, so that timers of an earlier run do nothing.
  static unsigned long Generation();
};

}  // namespace Engine
