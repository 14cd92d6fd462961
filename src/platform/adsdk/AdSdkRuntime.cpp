#include "platform/adsdk/AdSdkRuntime.h"

#include "platform/host/Exceptions.h"
#include "platform/host/PerHost.h"

namespace Engine {
namespace {

// The current host's runtime. Late: the app's state, which may still hold ads, goes first; the
// runtime goes after it, still before the host's queue.
PerHost<std::shared_ptr<AdSdkRuntime>, Host::Teardown::Late> runtimeOfHost;

}  // namespace

AdSdkRuntime& AdSdkRuntime::Install(Host& host, std::shared_ptr<AdKitBackend> adKit,
                                    std::shared_ptr<VideoAdsBackend> video) {
  auto& slot = runtimeOfHost.For(host);
  // The old runtime goes first, so its delivery is closed before the new one starts.
  slot.reset();
  slot = std::make_shared<AdSdkRuntime>(host, std::move(adKit), std::move(video));
  return *slot;
}

AdSdkRuntime& AdSdkRuntime::Current() {
  if (AdSdkRuntime* runtime = Existing()) return *runtime;
  throw InvalidOperationException("No ad network serves this host: install one (AdSdkRuntime::Install) first");
}

AdSdkRuntime* AdSdkRuntime::Existing() {
  std::shared_ptr<AdSdkRuntime>* slot = runtimeOfHost.Find();
  return slot ? slot->get() : nullptr;
}

AdSdkRuntime::AdSdkRuntime(Host& host, std::shared_ptr<AdKitBackend> adKit, std::shared_ptr<VideoAdsBackend> video)
    : host_(&host),
      adKit_(std::move(adKit)),
      video_(std::move(video)),
      delivery_(std::make_shared<AdEventDelivery>(&host.Queue())) {}

// The delivery closes first: nothing is raised into the SDKs' state while it goes.
AdSdkRuntime::~AdSdkRuntime() { delivery_->Close(); }

void AdSdkRuntime::Record(std::string sdk, std::string kind, std::string detail) {
  records_.push_back({host_->clock().Time(), std::move(sdk), std::move(kind), std::move(detail)});
}

int AdSdkRuntime::Count(std::string_view sdk, std::string_view kind, std::string_view detailFragment) const {
  int n = 0;
  for (const auto& r : records_)
    if (r.sdk == sdk && r.kind == kind && r.detail.find(detailFragment) != std::string::npos) ++n;
  return n;
}

}  // namespace Engine
