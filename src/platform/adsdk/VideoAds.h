// The VideoAds SDK (the second ad network): initialize with a listener, load and show named
// placements with listeners, a banner, and metadata (consent: category "gdpr" or "privacy" with
// the entry "consent" = "true"/"false"). Everything answers through the network installed for the
// host (VideoAdsBackend.h, AdSdkRuntime.h: the backend the app installed).
//
// Threads: call everything from the main thread, with a host running. Listeners and banner
// callbacks are called on the SDK's delivery thread; the app hands them to the main thread
// itself (Host queue).
//
// On the test network a placement whose name contains "Rewarded" plays as a rewarded video:
// closed before the reward it completes as Skipped, after it as Completed. Other placements
// complete as Completed.
//
//   VideoAds::Initialize("1234567", true, listener);
//   VideoAds::Load("Interstitial_Android", loadListener);
//   VideoAds::Show("Interstitial_Android", showListener);
//   VideoAdsMetaData gdpr("gdpr");
//   gdpr.Set("consent", "false");
//   VideoAds::SetMetaData(gdpr);
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Engine {

enum class VideoAdsInitializationError { Internal, InvalidArgument, AdBlockerDetected };
enum class VideoAdsLoadError { Initialize, Internal, InvalidArgument, NoFill, Timeout };
enum class VideoAdsShowError { NotInitialized, NotReady, VideoPlayerError, InvalidArgument, NoConnection, AlreadyShowing, Internal };
enum class VideoAdsShowCompletionState { Skipped = 0, Completed = 1, Unknown = 2 };

class IVideoAdsInitializationListener {
 public:
  virtual ~IVideoAdsInitializationListener() = default;
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(VideoAdsInitializationError error, const std::string& message) = 0;
};

class IVideoAdsLoadListener {
 public:
  virtual ~IVideoAdsLoadListener() = default;
  virtual void OnAdLoaded(const std::string& placementId) = 0;
  virtual void OnAdFailedToLoad(const std::string& placementId, VideoAdsLoadError error, const std::string& message) = 0;
};

class IVideoAdsShowListener {
 public:
  virtual ~IVideoAdsShowListener() = default;
  virtual void OnShowFailure(const std::string& placementId, VideoAdsShowError error, const std::string& message) = 0;
  virtual void OnShowStart(const std::string& placementId) = 0;
  virtual void OnShowClick(const std::string& placementId) = 0;
  virtual void OnShowComplete(const std::string& placementId, VideoAdsShowCompletionState state) = 0;
};

// A named category of key-value entries sent to the SDK.
class VideoAdsMetaData {
 public:
  explicit VideoAdsMetaData(std::string category) : category_(std::move(category)) {}
  void Set(std::string key, std::string value) { entries_[std::move(key)] = std::move(value); }
  const std::string& Category() const { return category_; }
  const std::map<std::string, std::string>& Entries() const { return entries_; }

 private:
  std::string category_;
  std::map<std::string, std::string> entries_;
};

class VideoAds {
 public:
  // Answers once, through `listener`. A second call does nothing.
  static void Initialize(const std::string& gameId, bool testMode, std::shared_ptr<IVideoAdsInitializationListener> listener);
  static bool IsInitialized();
  // Loads before initialization has completed wait for it; if it fails they fail.
  static void Load(const std::string& placementId, std::shared_ptr<IVideoAdsLoadListener> listener);
  // Plays a loaded placement (which then needs a new load); otherwise OnShowFailure.
  static void Show(const std::string& placementId, std::shared_ptr<IVideoAdsShowListener> listener);
  // Metadata of a category replaces earlier metadata of that category.
  static void SetMetaData(const VideoAdsMetaData& metaData);
  // The last metadata sent for `category`, as entries (empty when none was sent).
  static std::map<std::string, std::string> MetaData(const std::string& category);
};

enum class VideoAdsBannerPosition { TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight, Center };

struct VideoAdsBannerLoadOptions {
  std::function<void()> loadCallback;
  std::function<void(const std::string& message)> errorCallback;
};

struct VideoAdsBannerShowOptions {
  std::function<void()> showCallback;
  std::function<void()> hideCallback;
};

class VideoAdsBanner {
 public:
  static void SetPosition(VideoAdsBannerPosition position);
  static VideoAdsBannerPosition Position();
  // Answers through loadCallback or errorCallback, on the delivery thread.
  static void Load(const std::string& placementId, VideoAdsBannerLoadOptions options);
  // Shows a loaded banner placement; showCallback on the delivery thread.
  static void Show(const std::string& placementId, VideoAdsBannerShowOptions options);
  static void Hide(bool destroy = false);
  static bool IsLoaded();
};

}  // namespace Engine
