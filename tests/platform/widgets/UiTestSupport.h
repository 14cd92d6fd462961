// A headless host with a 1080 x 1920 screen, a root canvas, text measured by FixedFontMetrics
// (every character half its font size wide, lines 1.2 sizes tall), and helpers to place objects
// and to drive the pointer frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/host/Application.h"
#include "platform/host/Host.h"
#include "platform/host/Input.h"
#include "platform/host/Log.h"
#include "platform/render/FixedFontMetrics.h"
#include "platform/text/Utf8.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/UiFonts.h"

namespace Engine::Testing {

// Metrics that round up to whole pixels as hinted fonts do: every code point is
// ceil(0.55 * size) wide and lines are ceil(1.17 * size) apart, so small text is relatively
// wider and taller than large text.
class HintedFontMetrics : public IFontMetrics {
 public:
  FontLineMetrics LineMetrics(const FontFamily&, FontFace, int pixelSize) override {
    const float s = static_cast<float>(pixelSize);
    return {std::ceil(0.9f * s), std::ceil(0.27f * s), std::ceil(1.17f * s)};
  }
  float MeasureWidth(const FontFamily&, FontFace, int pixelSize, std::string_view text) override {
    return static_cast<float>(Utf8::CountCodePoints(text)) * std::ceil(0.55f * static_cast<float>(pixelSize));
  }
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& facts = Application::Facts();
    facts.screenWidth = 1080;
    facts.screenHeight = 1920;
    facts.headless = true;
    UiFonts::SetMetrics(fonts);
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
  }
  void TearDown() override {
    // Errors a test expects are checked and cleared by the test; any other one is a fault.
    for (const auto& m : log.Messages(LogLevel::Error)) ADD_FAILURE() << "unexpected error logged: " << m;
  }

  // An object whose rectangle is (x, y, w, h) in its parent, measured from the parent's
  // lower-left corner.
  GameObject* Make(const std::string& name, GameObject* parent, float x, float y, float w, float h) {
    GameObject* go = host.CreateObject(name, parent ? parent : canvas);
    RectTransform* rt = RectTransform::Of(go);
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta({w, h});
    rt->SetAnchoredPosition({x, y});
    return go;
  }
  // The same with an Image (a raycast target) on it.
  GameObject* MakeImage(const std::string& name, GameObject* parent, float x, float y, float w, float h) {
    GameObject* go = Make(name, parent, x, y, w, h);
    go->AddComponent<Image>();
    return go;
  }

  EventSystem& events() { return EventSystem::For(host); }
  // Press and release at a point, each in a frame of its own.
  void Tap(Vector2 p) {
    events().PointerDown(p);
    host.RunFrame();
    events().PointerUp(p);
    host.RunFrame();
  }
  // Press at `from`, move in `steps` frames to `to`, release there.
  void Drag(Vector2 from, Vector2 to, int steps = 6) {
    events().PointerDown(from);
    host.RunFrame();
    for (int i = 1; i <= steps; ++i) {
      float t = static_cast<float>(i) / steps;
      events().PointerMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
      host.RunFrame();
    }
    events().PointerUp(to);
    host.RunFrame();
  }

  LogCapture log;
  Host host;
  std::shared_ptr<FixedFontMetrics> fonts = std::make_shared<FixedFontMetrics>();
  GameObject* canvas = nullptr;
};

}  // namespace Engine::Testing
