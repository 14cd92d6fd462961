// The ad SDKs' state on one host: the backends that answer (AdBackend.h, VideoAdsBackend.h), the
// delivery thread on which every SDK event is raised, the SDKs' own bookkeeping and the record
// of what they were asked to do. The app's composition installs it with the backends it chose
// (the built-in test network is one, in testnetwork/); it goes with its host (after
// its objects and the app's per-host state: its delivery thread is joined and undelivered events
// are dropped), so a fresh host starts with fresh SDKs. Main thread only.
//
//   Engine::AdSdkRuntime::Install(host, myAdKitBackend, myVideoBackend);   // before the first ad call
//   Engine::AdSdkRuntime::Current().Count("AdKit", "load");
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/adsdk/AdEventDelivery.h"

namespace Engine {

class AdKitBackend;
class VideoAdsBackend;
class Host;

// One thing the SDKs were asked to do, for tests and dumps: kind is "init", "load", "show",
// "destroy", "metadata", "banner-load", "banner-show", "banner-hide"...; detail says what.
struct AdNetworkRecord {
  double time;
  std::string sdk;  // "AdKit" or "VideoAds"
  std::string kind;
  std::string detail;
};

class AdSdkRuntime : public std::enable_shared_from_this<AdSdkRuntime> {
 public:
  // The current host's runtime; throws InvalidOperationException when none was installed.
  static AdSdkRuntime& Current();
  // The current host's runtime, or null when it has none (yet); never makes one.
  static AdSdkRuntime* Existing();
  // Puts these backends behind the SDKs on `host`, replacing what answered there before.
  static AdSdkRuntime& Install(Host& host, std::shared_ptr<AdKitBackend> adKit, std::shared_ptr<VideoAdsBackend> video);

  AdSdkRuntime(Host& host, std::shared_ptr<AdKitBackend> adKit, std::shared_ptr<VideoAdsBackend> video);
  ~AdSdkRuntime();
  AdSdkRuntime(const AdSdkRuntime&) = delete;
  AdSdkRuntime& operator=(const AdSdkRuntime&) = delete;

  AdKitBackend& AdKit() { return *adKit_; }
  VideoAdsBackend& Video() { return *video_; }
  const std::shared_ptr<AdKitBackend>& SharedAdKit() const { return adKit_; }
  const std::shared_ptr<AdEventDelivery>& Delivery() const { return delivery_; }

  void Record(std::string sdk, std::string kind, std::string detail);
  const std::vector<AdNetworkRecord>& Records() const { return records_; }
  int Count(std::string_view sdk, std::string_view kind, std::string_view detailFragment = {}) const;
  void ClearRecords() { records_.clear(); }

  // The SDKs' own state in this runtime, one T each, made on first use; a runtime installed in
  // its place starts without it.
  template <class T>
  std::shared_ptr<T> State() {
    auto& slot = states_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return std::static_pointer_cast<T>(slot);
  }

 private:
  Host* host_;
  std::shared_ptr<AdKitBackend> adKit_;
  std::shared_ptr<VideoAdsBackend> video_;
  std::shared_ptr<AdEventDelivery> delivery_;
  std::vector<AdNetworkRecord> records_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace Engine
