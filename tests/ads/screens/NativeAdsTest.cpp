// The native ad panel against the built-in test network, whose native ads arrive on its
// delivery thread after a virtual second.
#include <SDL_image.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/AdScreenComponents.h"
#include "ads/NativeAdsManager.h"
#include "core/Contracts/IAdsManager.h"
#include "platform/adsdk/testnetwork/TestAdNetwork.h"
#include "platform/widgets/Image.h"
#include "support/ServiceFakes.h"
#include "ui/UiAppTest.h"

namespace {

const char* kPanel = R"(
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "holder", "active": false, "components": [{"type": "NativeAdsManager", "startDelay": 0.5,
        "nativeAdPanel": "panel", "appIcon": "panel/icon", "headlines": "panel/headline", "starRating": "panel/stars",
        "store": "panel/store", "bodyText": "panel/body", "bigImage": "panel/image", "buttonText": "panel/cta/label",
        "buttonBack": "panel/cta"}]},
    {"name": "panel", "active": false, "children": [
      {"name": "icon", "components": [{"type": "RawImage"}]},
      {"name": "headline", "components": [{"type": "Text"}]},
      {"name": "stars", "components": [{"type": "RectTransform"}, {"type": "Image", "imageType": "Filled"}]},
      {"name": "store", "components": [{"type": "Text"}]},
      {"name": "body", "components": [{"type": "Text"}]},
      {"name": "image", "components": [{"type": "RawImage"}]},
      {"name": "cta", "components": [{"type": "Image"}], "children": [{"name": "label", "components": [{"type": "Text"}]}]}]}
  ]})";

class NativeAdsTest : public UiAppTest {
 protected:
  void SetUp() override {
    Engine::TestAdNetwork::InstallOn(host);
    Quillfen::RegisterAdScreenComponents(registry);
    Load(kPanel);
    Locator::Instance().Register<Quillfen::IAdsManager>(ads);
    host.RunFrame();
  }
  void Serve(const Engine::TestNativeAdContent& content, bool fills = true) {
    Engine::TestAdConfig config = Engine::TestAdConfig::ForProfile(Engine::AdProfile::Fill);
    config.nativeContent = content;
    config.native.fills = fills;
    Engine::TestAdNetwork::Configure(config);
  }
  // Enables the panel's owner and runs past the delay, the load and the next frame.
  void Cycle() {
    Find("holder")->SetActive(true);
    host.RunFor(2);
  }
  bool Shown(const std::string& path) { return Find(path)->activeSelf(); }

  std::shared_ptr<QfTest::FakeAdsManager> ads = [] {
    auto a = std::make_shared<QfTest::FakeAdsManager>();
    a->model = std::make_shared<Quillfen::AdmobKeysConfigModel>();
    a->model->NativeAdId = "native-unit";
    return a;
  }();
};

}  // namespace

TEST_F(NativeAdsTest, AFullAdFillsEveryPartAndShowsThePanel) {
  Serve({});
  Cycle();
  EXPECT_TRUE(Shown("panel"));
  EXPECT_EQ(Get<Engine::Text>("panel/headline")->text(), "Test ad: Block Builder Tools");
  EXPECT_EQ(Get<Engine::Text>("panel/cta/label")->text(), "Install");
  EXPECT_FLOAT_EQ(Get<Engine::Image>("panel/stars")->fillAmount(), 0.9f);
  std::shared_ptr<Engine::Texture> icon = Get<Engine::RawImage>("panel/icon")->texture();
  ASSERT_TRUE(icon);
  // The test network's pictures must really decode, or a screen with an ad logs errors.
  const std::vector<std::uint8_t>& bytes = icon->bytes();
  SDL_Surface* decoded = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  EXPECT_NE(decoded, nullptr) << IMG_GetError();
  SDL_FreeSurface(decoded);
  EXPECT_EQ(Engine::TestAdNetwork::Count("AdKit", "load", "npa"), 0) << "the panel's request carries no extras";
}

TEST_F(NativeAdsTest, MissingPartsAreHiddenAndANegativeRatingTakesTheStoreAlong) {
  Engine::TestNativeAdContent content;
  content.hasIcon = false;
  content.callToAction = std::nullopt;
  content.starRating = -1;
  content.imageCount = 0;
  Serve(content);
  Cycle();
  EXPECT_FALSE(Shown("panel/icon"));
  EXPECT_FALSE(Shown("panel/cta/label"));
  EXPECT_FALSE(Shown("panel/cta"));
  EXPECT_FALSE(Shown("panel/stars"));
  EXPECT_FALSE(Shown("panel/store")) << "hidden with the stars, though the ad has a store text";
  EXPECT_FALSE(Shown("panel/image"));
  EXPECT_TRUE(Shown("panel/headline"));

  // The next ad has everything: the hidden parts come back before they are filled.
  Serve({});
  Find("holder")->SetActive(false);
  Cycle();
  EXPECT_TRUE(Shown("panel/icon"));
  EXPECT_TRUE(Shown("panel/cta"));
  EXPECT_TRUE(Shown("panel/store"));
}

// Each missing part alone hides only what shows it: real ads often lack an icon or a picture, and
// the rest of the panel must still show.
TEST_F(NativeAdsTest, EachMissingPartAloneHidesOnlyItsOwnObjects) {
  struct Case {
    const char* name;
    void (*strip)(Engine::TestNativeAdContent&);
    std::vector<std::string> hidden;
  };
  const std::vector<Case> cases = {
      {"no icon", [](Engine::TestNativeAdContent& c) { c.hasIcon = false; }, {"panel/icon"}},
      {"no call to action", [](Engine::TestNativeAdContent& c) { c.callToAction = std::nullopt; },
       {"panel/cta", "panel/cta/label"}},
      {"no picture", [](Engine::TestNativeAdContent& c) { c.imageCount = 0; }, {"panel/image"}},
      {"no rating", [](Engine::TestNativeAdContent& c) { c.starRating = -1; }, {"panel/stars", "panel/store"}},
  };
  const std::vector<std::string> parts = {"panel",     "panel/icon", "panel/headline", "panel/stars", "panel/store",
                                          "panel/body", "panel/image", "panel/cta",     "panel/cta/label"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::TestNativeAdContent content;
    c.strip(content);
    Serve(content);
    Find("holder")->SetActive(false);
    Cycle();
    for (const std::string& part : parts) {
      const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), part) != c.hidden.end();
      EXPECT_EQ(Shown(part), !hidden) << part;
    }
  }
}

TEST_F(NativeAdsTest, AFailedLoadLeavesThePanelAsAuthoredUntilAnAdWasReady) {
  Serve({}, /*fills=*/false);
  Cycle();
  EXPECT_FALSE(Shown("panel")) << "as authored";
  Serve({});
  Find("holder")->SetActive(false);
  Cycle();
  EXPECT_TRUE(Shown("panel"));
  Serve({}, /*fills=*/false);
  Find("holder")->SetActive(false);
  Cycle();
  EXPECT_FALSE(Shown("panel")) << "a failure after a success hides it";
}

TEST_F(NativeAdsTest, DisablingBeforeTheDelayCancelsTheRequest) {
  Serve({});
  Find("holder")->SetActive(true);
  host.RunFor(0.2);
  Find("holder")->SetActive(false);
  host.RunFor(2);
  EXPECT_EQ(Engine::TestAdNetwork::Count("AdKit", "load"), 0);
  EXPECT_FALSE(Shown("panel"));
}

TEST_F(NativeAdsTest, NoRequestBeforeTheAdUnitsAreKnownThenOneOnceTheyAre) {
  Serve({});
  std::shared_ptr<Quillfen::AdmobKeysConfigModel> later = ads->model;
  ads->model = nullptr;
  Cycle();
  host.RunFor(3);
  EXPECT_EQ(Engine::TestAdNetwork::Count("AdKit", "load"), 0);
  EXPECT_FALSE(Shown("panel"));
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0) << "no exception reaches the hook guard";
  ads->model = later;
  host.RunFor(2);
  EXPECT_EQ(Engine::TestAdNetwork::Count("AdKit", "load", "native-unit"), 1);
  EXPECT_TRUE(Shown("panel"));
}

TEST_F(NativeAdsTest, TwoAdsBeforeTheNextFrameFillThePanelOnceFromTheLaterWithItsFirstImage) {
  Find("holder")->SetActive(true);
  auto* panel = Get<Quillfen::NativeAdsManager>("holder");
  // Two ads as a network delivers them, the later with three pictures.
  auto content = [](const char* headline, int images) {
    Engine::NativeAdContent c;
    c.headline = headline;
    for (int i = 0; i < images; ++i)
      c.images.push_back(Engine::Texture::FromMemory(std::string(headline) + "-image-" + std::to_string(i), {}));
    c.registerView = [](std::string_view, Engine::GameObject*) { return true; };
    return c;
  };
  auto laterAd = std::make_shared<Engine::NativeAd>("native-unit", content("later", 3));
  panel->HandleUnifiedNativeAdLoaded(std::make_shared<Engine::NativeAd>("native-unit", content("first", 1)));
  panel->HandleUnifiedNativeAdLoaded(laterAd);
  Engine::TestAdNetwork::ClearRecords();
  host.RunFrame();
  EXPECT_EQ(Get<Engine::Text>("panel/headline")->text(), "later");
  EXPECT_EQ(Get<Engine::RawImage>("panel/image")->texture(), laterAd->GetImageTextures()[0]);
  EXPECT_EQ(Engine::TestAdNetwork::Count("AdKit", "native-register", "headline"), 1) << "filled once";
}
