#include "platform/adsdk/NativeAd.h"

#include <fmt/format.h>

#include "platform/host/GameObject.h"
#include "platform/widgets/Texture.h"

namespace Engine {
namespace {
// A 1x1 opaque PNG: the test network's pictures have no content worth drawing.
const std::vector<std::uint8_t> kPixelPng = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00,
    0x0C, 0x49, 0x44, 0x41, 0x54, 0x08, 0xD7, 0x63, 0x68, 0x60, 0xF8, 0x0F, 0x00, 0x02, 0x03, 0x01, 0x80, 0xA4,
    0x5C, 0xA0, 0x3B, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
}  // namespace

NativeAd::NativeAd(std::string unitId, TestNativeAdContent content, int serial)
    : unitId_(std::move(unitId)), content_(std::move(content)) {
  if (content_.hasIcon) icon_ = Texture::FromMemory(fmt::format("test-native-icon-{}", serial), kPixelPng);
  for (int i = 0; i < content_.imageCount; ++i)
    images_.push_back(Texture::FromMemory(fmt::format("test-native-image-{}-{}", serial, i), kPixelPng));
}

bool NativeAd::Register(const char* asset, GameObject* view) {
  bool accepted = view && content_.acceptsViews;
  TestAdNetwork::Record("AdKit", "native-register",
                        fmt::format("{} {} {}", asset, view ? view->name() : "(none)", accepted ? "accepted" : "refused"));
  return accepted;
}

int NativeAd::RegisterImageGameObjects(const std::vector<GameObject*>& views) {
  int n = 0;
  for (GameObject* v : views) n += Register("image", v) ? 1 : 0;
  return n;
}

std::shared_ptr<NativeAdLoader> NativeAdLoader::Create(std::string unitId) {
  return std::make_shared<NativeAdLoader>(std::move(unitId));
}

void NativeAdLoader::LoadAd(const AdRequest& request) {
  TestAdNetwork::Record("AdKit", "load", "native unit=" + unitId_ + " " + request.Describe());
  static int serial = 0;
  int mine = ++serial;
  const TestAdConfig& config = TestAdNetwork::Config();
  std::weak_ptr<NativeAdLoader> weak = shared_from_this();
  TestAdNetwork::After(config.native.latency, [weak, mine, fills = config.native.fills,
                                                failure = config.native.failure, content = config.nativeContent] {
    auto self = weak.lock();
    if (!self) return;
    if (fills) {
      auto ad = std::make_shared<NativeAd>(self->unitId_, content, mine);
      TestAdNetwork::Deliver([self, ad] { self->OnNativeAdLoaded.Raise(ad); });
    } else {
      LoadAdError error{failure.find("Network") != std::string::npos ? 2 : 3, failure};
      TestAdNetwork::Deliver([self, error] { self->OnAdFailedToLoad.Raise(error); });
    }
  });
}

}  // namespace Engine
