// The AdKit SDK (the first ad network): initialization with a completion, and a queue that runs
// actions on the main thread. Its ad formats are BannerView, InterstitialAd, RewardedAd and
// NativeAdLoader; all answer through the network the app installed for the host
// (AdSdkRuntime.h).
//
// Threads: call everything from the main thread, except RunOnMainThread (any thread). Every
// completion and event of AdKit is delivered on the SDK's delivery thread: a handler that touches
// app state hands over with RunOnMainThread first.
//
//   AdKit::Initialize([](const AdKitInitStatus&) {
//     AdKit::RunOnMainThread([] { LoadFirstAds(); });
//   });
#pragma once

#include <functional>
#include <string>

namespace Engine {

struct AdKitInitStatus {
  bool ready = true;
  std::string description = "Test network ready";
};

class AdKit {
 public:
  // Starts initialization; `completion` is called once, on the delivery thread. A later call
  // while or after initializing only adds its completion (called when initialization is done).
  static void Initialize(std::function<void(const AdKitInitStatus&)> completion);
  static bool IsInitialized();
  // Runs `action` on the main thread during the next frame (before its hooks). Any thread.
  static void RunOnMainThread(std::function<void()> action);
};

}  // namespace Engine
