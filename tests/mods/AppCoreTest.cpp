// The application core: the sound setting at creation, the first screen a second after start,
// the catalogue, and install results turned into popups.
#include "PluginFixture.h"
#include "core/AppCore.h"
#include "core/ServiceLocator/ServiceLocatorManager.h"
#include "core/SoundsManager.h"
#include "platform/scene/SceneLoader.h"
#include "support/ServiceFakes.h"

namespace {

using Quillfen::AppCore;
using Quillfen::SaveStatus;

class AppCoreTest : public QfTest::PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    Quillfen::IModInstaller::SetFinder([] { return Quillfen::MinecraftPlugin::Instance(); });
    registry.Register<AppCore>();
  }
  void TearDown() override {
    PluginTest::TearDown();
  }
  // Loads an AppCore with two mods and registers the fakes as the bootstrapper would.
  void Start() {
    Engine::SceneLoader(registry, root.string())
        .LoadText(host, R"({"objects": [{"name": "AppCore", "components": [{"type": "AppCore", "modDescriptions": [
                               {"modSaveName": "Embers", "modFileName": "EmberPalette.mcpack"},
                               {"modSaveName": "Lanterns", "modFileName": "GlowcapLanterns.mcaddon"}]}]}]})",
                  "core.json");
    auto& locator = Packages::ServiceLocator::ServiceLocatorManager::Instance();
    locator.Register<Quillfen::IWindowsManager>(windows);
    locator.Register<Quillfen::IAdsManager>(ads);
  }
  Engine::TypeRegistry registry;
  std::shared_ptr<QfTest::RecordingWindowsManager> windows = std::make_shared<QfTest::RecordingWindowsManager>();
  std::shared_ptr<QfTest::FakeAdsManager> ads = [] {
    auto a = std::make_shared<QfTest::FakeAdsManager>();
    a->needConsent = true;
    return a;
  }();
};

}  // namespace

TEST_F(AppCoreTest, SoundSettingFromThePreference) {
  struct Case {
    const char* stored;  // nullptr: no key
    bool on;
  };
  for (Case c : {Case{nullptr, true}, Case{"1", true}, Case{"0", false}, Case{"7", false}}) {
    Engine::Host h;
    Engine::PreferenceStore::SetShared(&prefs);
    prefs.DeleteAll();
    if (c.stored) prefs.SetInt("sound", std::stoi(c.stored));
    Engine::GameObject::Create("core")->AddComponent<AppCore>();
    EXPECT_EQ(Quillfen::SoundsManager::IsSoundOn(), c.on) << (c.stored ? c.stored : "no key");
    EXPECT_EQ(prefs.GetInt("sound", -1), c.on ? 1 : 0) << "written back";
  }
}

TEST_F(AppCoreTest, FirstScreenIsChosenOneSecondAfterStart) {
  Start();
  host.RunFor(0.99);
  EXPECT_TRUE(windows->calls.empty());
  EXPECT_EQ(java.Count("SetCallbacks"), 1) << "installed half a second in";
  host.RunFor(0.05);
  EXPECT_EQ(windows->calls, std::vector<std::string>{"ShowConsentPage"});
}

TEST_F(AppCoreTest, WithAConsentChoiceTheMainMenuComesFirst) {
  ads->needConsent = false;
  Start();
  host.RunFor(1.1);
  EXPECT_EQ(windows->calls, std::vector<std::string>{"ShowStartMenu"});
}

TEST_F(AppCoreTest, PluginResultsHideTheSavingPopupThenShowTheResult) {
  Start();
  host.RunFor(1.1);
  windows->calls.clear();
  ASSERT_EQ(java.callbacks.size(), 1u);
  java.callbacks[0].Call("onSuccess");
  java.callbacks[0].Call("onError", "no space left");
  EXPECT_EQ(windows->calls, (std::vector<std::string>{"HideSavingPopup", "ShowSaveResultPopup Successful",
                                                      "HideSavingPopup", "ShowSaveResultPopup Unsuccessful"}));
}

TEST_F(AppCoreTest, CatalogueLookupAndProcessFlags) {
  Start();
  AppCore* core = AppCore::Instance();
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->GetModDescription(0).modFileName, "EmberPalette.mcpack");
  EXPECT_EQ(core->GetModDescription(1).modSaveName, "Lanterns");
  EXPECT_THROW(core->GetModDescription(2), Engine::IndexOutOfRangeException);
  EXPECT_THROW(core->GetModDescription(-1), Engine::IndexOutOfRangeException);
  EXPECT_TRUE(AppCore::IsFirstAdRun());
  EXPECT_FALSE(AppCore::IsInternetConnected());
  AppCore::InternetAvailableHandler(true);
  EXPECT_TRUE(AppCore::IsInternetConnected());
}
