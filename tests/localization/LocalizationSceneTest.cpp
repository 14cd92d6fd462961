#include <filesystem>

#include "LocalizationFixture.h"
#include "localization/LocalizationComponents.h"
#include "platform/render/sdl/SdlRenderer.h"
#include "platform/scene/SceneLoader.h"
#include "platform/widgets/Dropdown.h"
#include "platform/widgets/UiRenderer.h"
#include "platform/widgets/WidgetComponents.h"

namespace {

class LocalizationSceneTest : public LocalizationTest {
 protected:
  LocalizationSceneTest() { Engine::UiFonts::SetMetrics(nullptr); }  // real fonts: this one is drawn

  void LoadScene() {
    ASSERT_TRUE(Engine::PhraseTable::LoadShared(QF_SOURCE_DIR "/assets/phrases.csv"));
    Engine::TypeRegistry registry;
    Engine::RegisterWidgetComponents(registry);
    Language::RegisterLocalizationComponents(registry);
    Language::RegisterPhraseComponents(registry);
    Engine::SceneLoader(registry, QF_SOURCE_DIR "/assets")
        .LoadFile(*host, QF_SOURCE_DIR "/tests/localization/scenes/language_scene.json");
    host->RunFrame();
  }
  std::string TextAt(const std::string& path) {
    auto found = host->FindByPath(path);
    EXPECT_EQ(found.size(), 1u) << path;
    return found.empty() ? "" : found[0]->GetComponent<Engine::Text>()->text();
  }
};

}  // namespace

TEST_F(LocalizationSceneTest, RussianTableAndIndonesianDropdownReRenderTheBoundTexts) {
  LoadScene();
  EXPECT_EQ(TextAt("title"), "Choose a language");
  EXPECT_EQ(TextAt("step"), "Step 1 of 3");
  EXPECT_EQ(TextAt("greeting"), "Welcome back!");
  EXPECT_EQ(TextAt("languages/caption"), "English");

  Engine::PhraseTable::Shared().SetCurrentLanguage("Russian");
  host->FindByPath("languages")[0]->GetComponent<Engine::Dropdown>()->SetValue(2);
  host->RunFrame();

  EXPECT_EQ(TextAt("title"), "Выберите язык");
  EXPECT_EQ(TextAt("step"), "Шаг 1 из 3");
  EXPECT_EQ(TextAt("okButton/label"), "ОК");
  EXPECT_EQ(TextAt("help").rfind("1. Откройте «Моды»", 0), 0u) << TextAt("help");
  EXPECT_EQ(TextAt("greeting"), "Selamat datang kembali!");
  EXPECT_EQ(TextAt("languages/caption"), "Bahasa Indonesia");
  EXPECT_EQ(Engine::PhraseTable::Shared().CurrentLanguage(), "Russian");
  EXPECT_EQ(prefs.GetInt("Language"), 20);
  EXPECT_EQ(prefs.GetString("phrases.currentLanguage"), "Russian");

  std::string error;
  auto renderer = Engine::SdlRenderer::CreateOffscreen(540, 960, Engine::UiFonts::Library(), error);
  ASSERT_TRUE(renderer) << error;
  Engine::UiRenderer ui(*renderer);
  ui.DrawFrame(*host);
  std::filesystem::create_directories(QF_BINARY_DIR "/screenshots");
  ASSERT_TRUE(renderer->SavePng(QF_BINARY_DIR "/screenshots/localization_ru_id.png"));

  // Text was drawn: the title's band holds dark pixels on the light background.
  Engine::FramePixels frame;
  ASSERT_TRUE(renderer->CaptureFrame(frame));
  int dark = 0;
  for (int y = 40; y < 110; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const std::uint8_t* p = &frame.rgb[3 * (static_cast<size_t>(y) * frame.width + x)];
      if (p[0] < 100 && p[1] < 100 && p[2] < 100) ++dark;
    }
  EXPECT_GT(dark, 200);
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
}

TEST_F(LocalizationTest, TheShippedPhraseTableTranslatesEveryPhraseIntoAllThreeLanguages) {
  std::string error;
  auto& table = Engine::PhraseTable::Shared();
  ASSERT_TRUE(table.LoadFile(QF_SOURCE_DIR "/assets/phrases.csv", &error)) << error;
  EXPECT_EQ(table.Languages(), (std::vector<std::string>{"English", "Russian", "Indonesian"}));
  std::vector<std::string> names = {"version_warning", "save_succ", "save_unsucc", "saving"};
  for (int mod = 1; mod <= 3; ++mod) {
    names.push_back("to_mod_" + std::to_string(mod));
    names.push_back("versions_mod_" + std::to_string(mod));
  }
  for (const auto& name : names) EXPECT_TRUE(table.HasPhrase(name)) << name;
  // Every phrase has its own text in each language; none falls back to English.
  for (const auto& language : table.Languages()) {
    table.SetCurrentLanguage(language);
    for (const auto& name : table.PhraseNames()) {
      auto t = table.GetTranslation(name);
      ASSERT_TRUE(t) << name;
      EXPECT_EQ(t->language, language) << name;
    }
  }
}
