// What the UI costs per frame: a headless frame with no renderer (idle, and with tweens playing),
// a tap through the event system, and a walk of the tree into a renderer that draws nothing.
// The scene is a menu-sized UI: 8 pages of 30 widgets (images, buttons, texts), one page shown.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/host/Application.h"
#include "platform/host/Host.h"
#include "platform/render/FixedFontMetrics.h"
#include "platform/render/NullRenderer.h"
#include "platform/tween/Sequence.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/InputGroup.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/UiFonts.h"
#include "platform/widgets/UiRenderer.h"

using namespace Engine;

namespace {

struct Ui {
  Host host;
  GameObject* canvas = nullptr;
  std::vector<RectTransform*> panels;
  GameObject* firstButton = nullptr;

  Ui() {
    UiFonts::SetMetrics(std::make_shared<FixedFontMetrics>());
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    for (int p = 0; p < 8; ++p) {
      GameObject* page = host.CreateObject("page" + std::to_string(p), canvas);
      RectTransform::Of(page);
      page->AddComponent<InputGroup>();
      page->AddComponent<Image>();
      for (int i = 0; i < 10; ++i) {
        GameObject* button = host.CreateObject("button" + std::to_string(i), page);
        RectTransform* rt = RectTransform::Of(button);
        rt->SetAnchors({0.5f, 1}, {0.5f, 1});
        rt->SetSizeDelta({800, 120});
        rt->SetAnchoredPosition({0, -100.f - i * 160});
        button->AddComponent<Image>();
        button->AddComponent<Button>()->onClick.AddListener([] {});
        GameObject* label = host.CreateObject("label", button);
        RectTransform::Of(label);
        auto* t = label->AddComponent<Text>();
        t->SetText("Button " + std::to_string(i));
        t->SetRaycastTarget(false);
        GameObject* icon = host.CreateObject("icon", button);
        RectTransform::Of(icon)->SetSizeDelta({-700, -20});
        icon->AddComponent<Image>();
        if (p == 0 && i == 0) firstButton = button;
        if (i < 2) panels.push_back(rt);
      }
      page->SetActive(p == 0);
    }
    host.RunFrames(2);
  }
  ~Ui() { UiFonts::SetMetrics(nullptr); }
};

void BM_HeadlessFrameIdle(benchmark::State& state) {
  Ui ui;
  for (auto _ : state) ui.host.RunFrame();
  state.SetLabel("241 UI objects, no renderer");
}
BENCHMARK(BM_HeadlessFrameIdle);

void BM_HeadlessFrameWithTweens(benchmark::State& state) {
  Ui ui;
  int n = 0;
  for (auto _ : state) {
    if (n++ % 60 == 0) {
      for (int i = 0; i < 10; ++i) {
        Sequence s = Sequence::Create();
        s.Append(Tweens::LocalMove(ui.panels[i], {0, static_cast<float>(-100 - i * 160 + (n % 120 < 60 ? 50 : 0)), 0}, 0.5f));
        s.Join(Tweens::Fade(ui.panels[i]->gameObject()->GetComponent<Image>(), n % 120 < 60 ? 0.5f : 1, 0.5f));
        s.AppendCallback([] {});
        s.Play();
      }
    }
    ui.host.RunFrame();
  }
  state.SetLabel("10 sequences of a move and a fade playing");
}
BENCHMARK(BM_HeadlessFrameWithTweens);

void BM_TapThroughTheEventSystem(benchmark::State& state) {
  Ui ui;
  EventSystem& events = EventSystem::For(ui.host);
  for (auto _ : state) {
    events.TapObject(ui.firstButton);
    ui.host.RunFrame();
  }
  state.SetLabel("check, press, release, click, one frame");
}
BENCHMARK(BM_TapThroughTheEventSystem);

void BM_DrawIntoNullRenderer(benchmark::State& state) {
  Ui ui;
  NullRenderer renderer(1080, 1920);
  UiRenderer drawer(renderer);
  for (auto _ : state) drawer.DrawFrame(ui.host);
  state.SetLabel("walk and draw calls of the shown page, nothing rasterised");
}
BENCHMARK(BM_DrawIntoNullRenderer);

void BM_TenVirtualMinutesIdle(benchmark::State& state) {
  Ui ui;
  for (auto _ : state) ui.host.RunFrames(60 * 60 * 10);
  state.SetLabel("36000 frames at 1/60 s");
}
BENCHMARK(BM_TenVirtualMinutesIdle)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
