// A fresh host, memory preference store and test ad network per test, and a small scene with the
// ad unit configuration (no download) and the ads manager.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "ads/AdmobKeysInitializer.h"
#include "ads/AdsManager.h"
#include "ads/AdsManagerComponents.h"
#include "core/AppCore.h"
#include "core/ServiceLocator/ServiceLocatorManager.h"
#include "platform/adsdk/testnetwork/TestAdNetwork.h"
#include "platform/adsdk/testnetwork/TestAdScreen.h"
#include "platform/adsdk/VideoAds.h"
#include "platform/host/Host.h"
#include "platform/host/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneLoader.h"

class AdsTest : public ::testing::Test {
 protected:
  AdsTest() {
    Engine::PreferenceStore::SetShared(&prefs);
    registry.Register<AdmobKeysInitializer>();
    RegisterAdsManagerComponents(registry);
  }
  Quillfen::AdsManager* Start(float popupDelay = 3) {
    std::string scene = fmt::format(R"({{"objects": [
      {{"name": "Config", "components": [{{"type": "AdmobKeysInitializer", "isEnabled": false,
        "defaultAppKeys": {{"BannerId": "banner-unit", "InterstitialAdId": "inter-unit",
                            "RewardedAdId": "rewarded-unit", "NativeAdId": "native-unit"}}}}]}},
      {{"name": "Ads", "components": [{{"type": "AdsManager", "popupDelay": {},
        "unityAdsId": "1234567", "unityAdsTestMode": true}}]}}]}})",
                                    popupDelay);
    Engine::SceneLoader(registry, QF_SOURCE_DIR "/assets").LoadText(host, scene, "ads-test");
    ads = host.FindFirstObjectOfType<Quillfen::AdsManager>();
    return ads;
  }
  // Back to an empty host, survivors of scene loads included, and a fresh network.
  void ClearAll() {
    Engine::TestAdNetwork::InstallOn(host);
    for (Engine::GameObject* root : host.Roots()) host.DestroyImmediate(root);
    // The flags as a fresh process has them.
    Quillfen::AppCore::InternetAvailableHandler(false);
    Quillfen::AppCore::IsFirstAdRun(true);
    ads = nullptr;
  }
  // Long enough for both networks to initialize and fill their first loads (profile "fill").
  void RunUntilReady() { host.RunFor(2.5); }
  bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
    double end = host.clock().Time() + seconds;
    while (!done() && host.clock().Time() < end) host.RunFrame();
    return done();
  }
  // Closes the full-screen test ad on screen and lets its events arrive.
  bool CloseAd() {
    Engine::TestAdScreen* ad = Engine::TestAdScreen::Current();
    if (!ad) return false;
    ad->Close();
    host.RunFrames(3);
    return true;
  }
  static void Configure(const std::function<void(Engine::TestAdConfig&)>& change) {
    Engine::TestAdConfig c = Engine::TestAdNetwork::Config();
    change(c);
    Engine::TestAdNetwork::Configure(c);
  }
  int AdKitLoads(const std::string& what) { return Engine::TestAdNetwork::Count("AdKit", "load", what); }

  Engine::LogCapture log;
  Engine::Host host;
  Engine::TestAdNetwork& network = Engine::TestAdNetwork::InstallOn(host);
  Engine::PreferenceStore prefs;
  Engine::TypeRegistry registry;
  Quillfen::AdsManager* ads = nullptr;
  std::thread::id mainThread = std::this_thread::get_id();
};
