// A headless host with the screens' services in the locator: a page history, a tween
// controller, a click counter for ISoundsManager (IWindowsManager is registered as null), and
// a scene loaded from text with every widget and screen component type.
#pragma once

#include <gtest/gtest.h>

#include "core/ServiceLocator/ServiceLocatorManager.h"
#include "core/UiPageController.h"
#include "platform/host/Application.h"
#include "platform/host/Host.h"
#include "platform/host/Log.h"
#include "platform/render/FixedFontMetrics.h"
#include "platform/scene/SceneLoader.h"
#include "platform/tween/TweenSystem.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/UiFonts.h"
#include "platform/widgets/WidgetComponents.h"
#include "ui/BasePopup.h"
#include "ui/TweenController.h"
#include "ui/UiComponents.h"
#include "ui/UiPage.h"

class ClickCounter : public Engine::Object, public Quillfen::ISoundsManager {
 public:
  void PlayClick() override { ++clicks; }
  int clicks = 0;
};

class UiAppTest : public ::testing::Test {
 protected:
  using Locator = Packages::ServiceLocator::ServiceLocatorManager;

  UiAppTest() {
    auto& facts = Engine::Application::Facts();
    facts.screenWidth = 1080;
    facts.screenHeight = 1920;
    facts.headless = true;
    Engine::UiFonts::SetMetrics(fonts);
    Engine::RegisterWidgetComponents(registry);
    Quillfen::RegisterUiComponents(registry);
  }
  // Loads `objects` (the members of "objects") and registers the services as the app does
  // after load; a TweenController object is added to the scene.
  void Load(const std::string& objects) {
    std::string text = R"({"objects": [ {"name": "Tweens", "components": [{"type": "TweenController"}]}, )" + objects + "]}";
    Engine::SceneLoader(registry, QF_SOURCE_DIR "/assets").LoadText(host, text, "test-scene.json");
    auto& locator = Locator::Instance();
    locator.Register<Quillfen::IWindowsManager>(nullptr);
    locator.Register<Quillfen::ISoundsManager>(sounds);
    locator.Register<ITweenController>(host.FindFirstObjectOfType<TweenController>());
    locator.Register<Quillfen::IUiPageController>(std::make_shared<Quillfen::UiPageController>(256));
  }

  Engine::GameObject* Find(const std::string& path) {
    auto found = host.FindByPath(path);
    EXPECT_EQ(found.size(), 1u) << path;
    return found.empty() ? nullptr : found[0];
  }
  template <class T>
  T* Get(const std::string& path) {
    Engine::GameObject* go = Find(path);
    return go ? go->GetComponent<T>() : nullptr;
  }
  Engine::Vector3 LocalPosition(const std::string& path) { return Get<Engine::RectTransform>(path)->localPosition(); }

  Engine::LogCapture log;
  Engine::Host host;
  Engine::TypeRegistry registry;
  std::shared_ptr<ClickCounter> sounds = std::make_shared<ClickCounter>();
  std::shared_ptr<Engine::FixedFontMetrics> fonts = std::make_shared<Engine::FixedFontMetrics>();
};
