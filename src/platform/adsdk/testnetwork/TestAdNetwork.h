// The built-in test network: the backend behind both ad SDKs (AdBackend.h for AdKit,
// VideoAdsBackend.h for VideoAds) when the app installs it. No network traffic at all:
// every request is answered after a latency in frame time (virtual time on the headless host),
// with a fill or a failure chosen by the configuration; full-screen ads are drawn with our own
// widgets (TestAdScreen.h). One network belongs to one host (AdSdkRuntime.h): a fresh host
// has none until one is installed (InstallOn, or the first Current), in the "fill" profile.
//
// Profiles (--ads PROFILE): "fill" (the default: everything loads after a short latency),
// "nofill" (every load fails), "slow" (loads take 8 s, longer than the first-interstitial wait),
// "offline" (loads fail with a network error, the video network does not initialize).
//
//   Engine::TestAdNetwork::UseProfile(Engine::AdProfile::NoFill);   // the current host's network
//   auto config = Engine::TestAdNetwork::Config();
//   config.interstitial.latency = 1.2f;
//   Engine::TestAdNetwork::Configure(config);
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adsdk/AdBackend.h"
#include "platform/adsdk/AdSdkRuntime.h"
#include "platform/adsdk/VideoAdsBackend.h"
#include "platform/host/Object.h"

namespace Engine {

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

class TestAdNetwork final : public AdKitBackend,
                            public VideoAdsBackend,
                            public std::enable_shared_from_this<TestAdNetwork> {
 public:
  explicit TestAdNetwork(TestAdConfig config = {}) : config_(std::move(config)) {}
  ~TestAdNetwork() override;

  // A new test network behind both SDKs of `host`, replacing what served them there.
  static TestAdNetwork& InstallOn(Host& host, TestAdConfig config = {});
  // The test network of the current host, installed there when the host has no network yet;
  // throws InvalidOperationException when another network was installed there.
  static TestAdNetwork& Current();
  static void UseProfile(AdProfile profile) { Configure(TestAdConfig::ForProfile(profile)); }
  static void Configure(const TestAdConfig& config) { Current().config_ = config; }
  static const TestAdConfig& Config() { return Current().config_; }
  // What the current host's SDKs were asked to do (AdSdkRuntime::Records).
  static std::vector<AdNetworkRecord> Records();
  static int Count(std::string_view sdk, std::string_view kind, std::string_view detailFragment = {});
  static void ClearRecords();

  const TestAdConfig& Settings() const { return config_; }

  // AdKitBackend
  void Initialize(std::function<void()> done) override;
  std::unique_ptr<BackendAd> CreateAd(const AdSlot& slot, std::weak_ptr<AdEvents> events) override;
  // VideoAdsBackend
  void Initialize(const std::string& gameId, bool testMode, std::function<void(bool ready)> done) override;
  void Load(const std::string& placementId, Answer done) override;
  void Show(const std::string& placementId, ShowEvents events) override;
  void LoadBanner(const std::string& placementId, Answer done) override;
  void ShowBanner(const std::string& placementId) override;
  bool HideBanner(bool destroy) override;

  // Runs `action` on the main thread after `seconds` of frame time, unless the network is gone.
  void After(float seconds, std::function<void()> action);
  int NextNativeSerial() { return ++nativeSerial_; }

 private:
  const AdFormatBehaviour& VideoBehaviour(const std::string& placementId) const;

  TestAdConfig config_;
  Ref<GameObject> timers_;       // holds the latency routines
  Ref<GameObject> videoBanner_;  // the VideoAds banner strip
  int nativeSerial_ = 0;
};

}  // namespace Engine
