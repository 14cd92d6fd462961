// A fresh host, preference store, NowLanguage and phrase table for each test, with font-free
// text metrics so heights are exact.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/ServiceLocator/ServiceLocatorManager.h"
#include "localization/NowLanguage.h"
#include "localization/PhraseTableImmortal.h"
#include "platform/host/Application.h"
#include "platform/host/Host.h"
#include "platform/host/Log.h"
#include "platform/phrases/PhraseTable.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/FixedFontMetrics.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/UiFonts.h"

inline const char* kTestPhrases =
    "key,English,Russian,Indonesian\n"
    "title,Mods,Моды,Mod\n"
    "step_of,Step {0} of {1},Шаг {0} из {1},Langkah {0} dari {1}\n"
    "braces,Keep {this},Оставить {это},Biarkan {ini}\n"
    "only_en,Only English,,\n";

class LocalizationTest : public ::testing::Test {
 protected:
  LocalizationTest() { UseFrameStep(1.0 / 60.0); }
  ~LocalizationTest() override {
    host.reset();  // components let go of their listeners first
  }

  // Starts again on a fresh host whose virtual clock steps by `seconds` a frame.
  void UseFrameStep(double seconds) {
    host.reset();
    host = std::make_unique<Engine::Host>(std::make_unique<Engine::VirtualClock>(seconds));
    Engine::PreferenceStore::SetShared(&prefs);
    Engine::UiFonts::SetMetrics(std::make_shared<Engine::FixedFontMetrics>());
    canvas = Engine::GameObject::Create("Canvas");
    canvas->AddComponent<Engine::Canvas>();
  }

  void LoadPhrases(const char* text = kTestPhrases) {
    std::string error;
    ASSERT_TRUE(Engine::PhraseTable::Shared().LoadText(text, "test phrases", &error)) << error;
  }

  // An inactive object under the canvas, 600 wide and 999 tall, with a Text showing `text`;
  // activate it once its components are set up.
  Engine::GameObject* MakeTextObject(const std::string& name, const std::string& text) {
    Engine::GameObject* go = host->CreateObject(name, canvas);
    go->SetActive(false);
    auto* rt = Engine::RectTransform::Of(go);
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetSizeDelta({600, 999});
    go->AddComponent<Engine::Text>()->SetText(text);
    return go;
  }
  static Engine::Text* TextOf(Engine::GameObject* go) { return go->GetComponent<Engine::Text>(); }
  static float HeightOf(Engine::GameObject* go) { return Engine::RectTransform::Of(go)->rect().height; }

  Engine::LogCapture log;
  Engine::PreferenceStore prefs;  // memory only
  std::unique_ptr<Engine::Host> host;
  Engine::GameObject* canvas = nullptr;
};
