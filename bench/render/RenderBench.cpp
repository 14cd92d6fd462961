// The cost of drawing text: a 1080x1920 offscreen frame with 50 text labels against a frame that
// only clears and presents, on SDL's software renderer. Text images are cached after the first
// frame, so the labels' frame measures drawing cached text, which is what a steady UI screen
// costs. Prints the ratio of the two at the end.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "platform/render/sdl/SdlRenderer.h"

namespace {

using namespace Engine;

constexpr int kWidth = 1080, kHeight = 1920, kLabels = 50;

struct Scene {
  std::shared_ptr<TtfFontLibrary> fonts = std::make_shared<TtfFontLibrary>();
  std::unique_ptr<SdlRenderer> renderer;
  std::vector<LaidOutText> labels;
  std::vector<Vector2> positions;

  Scene() {
    std::string error;
    renderer = SdlRenderer::CreateOffscreen(kWidth, kHeight, fonts, error);
    if (!renderer) throw std::runtime_error(error);
    TextLayout layout(*fonts);
    TextSettings s;
    s.fontSize = 34;
    for (int i = 0; i < kLabels; ++i) {
      std::string text = i % 3 == 0 ? fmt::format("Мод номер {}: <b>установить</b>", i + 1)
                         : i % 3 == 1 ? fmt::format("Add-on {}: <color=#2060C0>install now</color>", i + 1)
                                      : fmt::format("Paket {} siap dipasang", i + 1);
      labels.push_back(layout.Layout(text, s, {500, 0}));
      positions.push_back({static_cast<float>(20 + (i % 2) * 530), static_cast<float>(20 + (i / 2) * 75)});
    }
  }

  void ClearFrame() {
    renderer->BeginFrame(Color{0.95f, 0.95f, 0.97f, 1});
    renderer->EndFrame();
  }

  void LabelsFrame() {
    renderer->BeginFrame(Color{0.95f, 0.95f, 0.97f, 1});
    for (int i = 0; i < kLabels; ++i) renderer->DrawText(labels[i], positions[i], Color{0.1f, 0.1f, 0.15f, 1});
    renderer->EndFrame();
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_ClearAndPresent(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) s.ClearFrame();
}
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMicrosecond);

void BM_FiftyLabels(benchmark::State& state) {
  Scene& s = TheScene();
  s.LabelsFrame();  // rasterises and caches every label
  for (auto _ : state) s.LabelsFrame();
  state.counters["rasterised_last_frame"] = s.renderer->Stats().textRasterised;
}
BENCHMARK(BM_FiftyLabels)->Unit(benchmark::kMicrosecond);

// Laying out the same 50 labels (what a screen pays when its texts change).
void BM_LayoutFiftyLabels(benchmark::State& state) {
  Scene& s = TheScene();
  TextLayout layout(*s.fonts);
  TextSettings settings;
  settings.fontSize = 34;
  for (auto _ : state)
    for (int i = 0; i < kLabels; ++i)
      benchmark::DoNotOptimize(layout.Layout(fmt::format("Add-on {}: <b>install now</b>", i), settings, {500, 0}));
}
BENCHMARK(BM_LayoutFiftyLabels)->Unit(benchmark::kMicrosecond);

class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) realTime[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> realTime;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto clear = reporter.realTime.find("BM_ClearAndPresent");
  auto labels = reporter.realTime.find("BM_FiftyLabels");
  if (clear != reporter.realTime.end() && labels != reporter.realTime.end() && clear->second > 0)
    fmt::print("\n50 cached text labels vs clear+present at {}x{}: {:.2f}x the frame time\n", kWidth, kHeight,
               labels->second / clear->second);
  benchmark::Shutdown();
  return 0;
}
