// The app's screens on a headless host, with recording fakes in the locator: a window manager
// and a click sound that write every call, in order, into one list ("click" for a click that
// is heard), an ads manager that asks for nothing, a memory preference store and a small
// phrase table in three languages.
#pragma once

#include <string>
#include <vector>

#include "core/Contracts/IAdsManager.h"
#include "core/CoreComponents.h"
#include "core/SoundsManager.h"
#include "localization/LanguagePopup.h"
#include "mods/ModScreensComponents.h"
#include "platform/host/Input.h"
#include "platform/phrases/PhraseTable.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/widgets/Text.h"
#include "ui/ScreenComponents.h"
#include "ui/UiAppTest.h"

namespace QfScreens {

using Calls = std::vector<std::string>;

inline std::string Describe(Quillfen::SaveStatus s) {
  switch (s) {
    case Quillfen::SaveStatus::Successful: return "Successful";
    case Quillfen::SaveStatus::Unsuccessful: return "Unsuccessful";
    default: return "None";
  }
}

class RecordingWindows : public Engine::Object, public Quillfen::IWindowsManager {
 public:
  explicit RecordingWindows(Calls& calls) : calls(calls) {}
  Calls& calls;
  Callback policyCallback, disclaimerCallback;
  bool policyCallbackGiven = false, disclaimerCallbackGiven = false;

  void ShowLanguageScreen() override { calls.push_back("ShowLanguageScreen"); }
  void HideLanguageScreen() override { calls.push_back("HideLanguageScreen"); }
  void ShowConsentPage() override { calls.push_back("ShowConsentPage"); }
  void HideConsentPage() override { calls.push_back("HideConsentPage"); }
  void ShowPolicyScreen(Callback c) override {
    calls.push_back(std::string("ShowPolicyScreen") + (c ? " with callback" : ""));
  }
  void HidePolicyScreen(bool withCallback) override { calls.push_back("HidePolicyScreen " + Flag(withCallback)); }
  void ShowDescriptionScreen(int id) override { calls.push_back("ShowDescriptionScreen " + std::to_string(id)); }
  void HideDescriptionScreen() override { calls.push_back("HideDescriptionScreen"); }
  void ShowStartMenu() override { calls.push_back("ShowStartMenu"); }
  void ShowHelpScreen() override { calls.push_back("ShowHelpScreen"); }
  void HideHelpScreen(bool withAds) override { calls.push_back("HideHelpScreen " + Flag(withAds)); }
  void ShowSavingPopup() override { calls.push_back("ShowSavingPopup"); }
  void HideSavingPopup() override { calls.push_back("HideSavingPopup"); }
  void ShowSaveResultPopup(Quillfen::SaveStatus s) override { calls.push_back("ShowSaveResultPopup " + Describe(s)); }
  void HideSaveResultPopup() override { calls.push_back("HideSaveResultPopup"); }
  void ShowWatchAdPopup() override { calls.push_back("ShowWatchAdPopup"); }
  void HideWatchAdPopup() override { calls.push_back("HideWatchAdPopup"); }
  void ShowDisclaimerScreen(Callback c) override {
    calls.push_back(std::string("ShowDisclaimerScreen") + (c ? " with callback" : ""));
  }
  void HideDisclaimerScreen(bool withCallback) override { calls.push_back("HideDisclaimerScreen " + Flag(withCallback)); }
  void ShowInstallMinecraftPopup() override { calls.push_back("ShowInstallMinecraftPopup"); }
  void HideInstallMinecraftPopup() override { calls.push_back("HideInstallMinecraftPopup"); }
  void ShowPrevious() override { calls.push_back("ShowPrevious"); }
  void HidePrevious() override { calls.push_back("HidePrevious"); }
  void ShowSupportedVersionsPopup(Quillfen::SupportedVersionsPopupModel m) override {
    calls.push_back("ShowSupportedVersionsPopup auto=" + Flag(m.isAuto) + " id=" + std::to_string(m.targetId) +
                    " noWarning=" + Flag(m.versionWarningDisabled));
  }
  void HideSupportedVersionsPopup() override { calls.push_back("HideSupportedVersionsPopup"); }
  void ShowModSelectionMenu() override { calls.push_back("ShowModSelectionMenu"); }
  void HideModSelectionMenu() override { calls.push_back("HideModSelectionMenu"); }

 private:
  static std::string Flag(bool b) { return b ? "1" : "0"; }
};

// Like the real sounds manager, a click is heard only while sound is on.
class RecordingSounds : public Engine::Object, public Quillfen::ISoundsManager {
 public:
  explicit RecordingSounds(Calls& calls) : calls(calls) {}
  void PlayClick() override {
    if (Quillfen::SoundsManager::IsSoundOn()) calls.push_back("click");
  }
  Calls& calls;
};

class QuietAds : public Engine::Object, public Quillfen::IAdsManager {
 public:
  bool IsAdmobReady() const override { return false; }
  void IsAdmobReady(bool) override {}
  void IsPersonalizeAdsAdmob(bool) override {}
  void IsPersonalizeAdsUnity(bool) override {}
  bool NeedShowConsentPage() const override { return false; }
  std::shared_ptr<Quillfen::AdmobKeysConfigModel> AdmobConfigModel() const override { return nullptr; }
  void AdmobConfigModel(std::shared_ptr<Quillfen::AdmobKeysConfigModel>) override {}
  Quillfen::BannerShown CurrentBanner() const override { return Quillfen::BannerShown::None; }
  void CurrentBanner(Quillfen::BannerShown) override {}
  float PopupDelay() const override { return 0; }
  void ShowBanner() override {}
  void CreateAndLoadInterstitial() override {}
  void ShowAdmobInterstitial(Callback c) override { if (c) c(); }
  void LoadAdmobInterstitial(bool, Callback c) override { if (c) c(); }
  void ShowRewardedAdsCombined(Callback, Callback) override {}
};

inline const char* kPhrases =
    "key,English,Russian,Indonesian\n"
    "to_mod_1,Lanterns,Фонари,Lentera\n"
    "to_mod_2,Dragons,Драконы,Naga\n"
    "to_mod_3,Boats,Лодки,Perahu\n"
    "versions_mod_1,For 1.20,Для 1.20,Untuk 1.20\n"
    "versions_mod_2,For 1.19,Для 1.19,Untuk 1.19\n"
    "versions_mod_3,For 1.18 to 1.20,Для 1.18–1.20,Untuk 1.18-1.20\n"
    "version_warning,\" (older versions may fail)\",\" (старые версии могут не работать)\",\" (versi lama mungkin gagal)\"\n"
    "save_succ,Installed,Установлено,Terpasang\n"
    "save_unsucc,Not installed,Не установлено,Tidak terpasang\n";

class ScreensTest : public UiAppTest {
 protected:
  ScreensTest() {
    Engine::PreferenceStore::SetShared(&prefs);
    Quillfen::SoundsManager::IsSoundOn(true);
    Engine::PhraseTable& table = Engine::PhraseTable::Shared();
    table.Clear();
    table.SetSettings({.rememberLanguage = false, .preferenceKey = "phrases.currentLanguage", .startInDeviceLanguage = false,
                       .startLanguage = "English"});
    Quillfen::RegisterCoreComponents(registry);
    Quillfen::RegisterScreenComponents(registry);
    Quillfen::RegisterModScreenComponents(registry);
    Engine::Input::State() = {};
  }
  ~ScreensTest() override {
    // Errors a test expects are cleared by it; any other fails the test.
    for (const std::string& line : log.Messages(Engine::LogLevel::Error)) ADD_FAILURE() << "error logged: " << line;
    Engine::Input::State() = {};
    Language::LanguagePopup::OnLanguageChanged.RemoveAllListeners();
    Engine::PhraseTable::Shared().Clear();
    Engine::PreferenceStore::SetShared(nullptr);
  }

  void LoadPhrases() {
    std::string error;
    ASSERT_TRUE(Engine::PhraseTable::Shared().LoadText(kPhrases, "phrases.csv", &error)) << error;
  }
  // Loads the scene, puts the recording fakes in the locator and runs the first frames.
  void Start(const std::string& objects) {
    Load(objects);
    auto& locator = Locator::Instance();
    locator.Register<Quillfen::IWindowsManager>(windows);
    locator.Register<Quillfen::ISoundsManager>(recordingSounds);
    locator.Register<Quillfen::IAdsManager>(ads);
    host.RunFrame();
  }
  void Click(const std::string& path) { Get<Engine::Button>(path)->Press(); }
  void Fingers(int n) { Engine::Input::State().touchCount = n; }
  bool Active(const std::string& path) { return Find(path)->activeSelf(); }
  std::string TextOf(const std::string& path) { return Get<Engine::Text>(path)->text(); }
  // Switches the phrase table as the language popup does, and raises its event.
  void SwitchLanguage(const std::string& name) {
    Engine::PhraseTable::Shared().SetCurrentLanguage(name);
    Language::LanguagePopup::OnLanguageChanged.Invoke();
  }

  Engine::PreferenceStore prefs;  // memory only
  Calls calls;
  std::shared_ptr<RecordingWindows> windows = std::make_shared<RecordingWindows>(calls);
  std::shared_ptr<RecordingSounds> recordingSounds = std::make_shared<RecordingSounds>(calls);
  std::shared_ptr<QuietAds> ads = std::make_shared<QuietAds>();
};

// A button object for a scene text: an image to hit and the button.
inline std::string ButtonObject(const std::string& name) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "Image"}, {"type": "Button"}]})";
}

}  // namespace QfScreens
