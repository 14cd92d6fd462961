// The app's screens on a headless host, with recording fakes in the locator: a window manager
// and a click sound that write every call, in order, into one list ("click" for a click that
// is heard), an ads manager that asks for nothing (support/ServiceFakes.h), a memory preference
// store and a small phrase table in three languages.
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
#include "screens/ScreenComponents.h"
#include "support/ServiceFakes.h"
#include "ui/UiAppTest.h"

namespace QfScreens {

using QfTest::Calls;
using QfTest::Describe;

// Like the real sounds manager, a click is heard only while sound is on.
class RecordingSounds : public Engine::Object, public Quillfen::ISoundsManager {
 public:
  explicit RecordingSounds(Calls& calls) : calls(calls) {}
  void PlayClick() override {
    if (Quillfen::SoundsManager::IsSoundOn()) calls.push_back("click");
  }
  Calls& calls;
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
    table.SetSettings({.rememberLanguage = false, .preferenceKey = "phrases.currentLanguage", .startInDeviceLanguage = false,
                       .startLanguage = "English"});
    Quillfen::RegisterCoreComponents(registry);
    Quillfen::RegisterScreenComponents(registry);
    Quillfen::RegisterModScreenComponents(registry);
  }
  ~ScreensTest() override {
    // Errors a test expects are cleared by it; any other fails the test.
    for (const std::string& line : log.Messages(Engine::LogLevel::Error)) ADD_FAILURE() << "error logged: " << line;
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
  std::shared_ptr<QfTest::RecordingWindowsManager> windows = std::make_shared<QfTest::RecordingWindowsManager>(calls);
  std::shared_ptr<RecordingSounds> recordingSounds = std::make_shared<RecordingSounds>(calls);
  std::shared_ptr<QfTest::FakeAdsManager> ads = std::make_shared<QfTest::FakeAdsManager>();
};

// A button object for a scene text: an image to hit and the button.
inline std::string ButtonObject(const std::string& name) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "Image"}, {"type": "Button"}]})";
}

}  // namespace QfScreens
