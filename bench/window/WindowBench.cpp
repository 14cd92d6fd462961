// The app's desktop window, measured from inside: start to first frame, CPU while it idles on the
// main menu, frames drawn a second while the help screen slides in, and CPU while a rewarded
// test ad counts down.
//
//   QF_BENCH_T0=$(date +%s%N) qf_bench_window SETTLE MEASURE -- [quillfen options]
// The data folder should already hold a consent choice, so the main menu is what idles.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "BenchClock.h"
#include "app/AppRuntime.h"
#include "app/CommandLine.h"
#include "app/DesktopLoop.h"
#include "app/Frontend.h"
#include "app/ScriptRunner.h"
#include "platform/adsdk/testnetwork/TestAdScreen.h"
#include "platform/host/Log.h"
#include "platform/widgets/EventSystem.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qf_bench_window SETTLE MEASURE -- [quillfen options]\n");
    return 2;
  }
  const double settle = std::atof(argv[1]), measure = std::atof(argv[2]);
  std::vector<std::string> args;
  for (int i = 3; i < argc; ++i)
    if (std::string(argv[i]) != "--") args.emplace_back(argv[i]);
  CommandLine options = ParseCommandLine(args);
  if (options.assetsDir.empty()) options.assetsDir = FirstExisting(AssetsCandidates(QF_BUILD_DIR), /*folder=*/true).string();
  Engine::Log::SetMinimumLevel(Engine::LogLevel::Error);
  Engine::Log::AddConsoleSink(false);
  AppRuntime app(options, std::cout);

  double cpu0 = 0, tapAt = -1, firstBurst = -1, lastBurst = -1, longestGap = 0;
  int burstFrames = 0, displayHz = 60, countdownFrames = 0, countdownDrawn = 0;
  bool countingDown = false;
  Engine::Host& host = app.host();
  std::thread watcher([&] {
    auto sleep = [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); };
    sleep(settle);
    host.Queue().Post([&] { cpu0 = BenchClock::CpuSeconds(); });
    sleep(measure);
    host.Queue().Post([&] {
      std::printf("idle-cpu-percent: %.2f\n", 100 * (BenchClock::CpuSeconds() - cpu0) / measure);
      Engine::GameObject* help = FindOneObject(host, "mainMenuScreen/helpBtn");
      if (help && Engine::EventSystem::For(host).TapObject(help).ok) tapAt = BenchClock::WallSeconds();
      else std::printf("transition: the main menu's help button is not there to tap\n");
    });
    sleep(1.5);
    // A rewarded test ad counting down: one picture change a second, so it should cost about
    // what the idle menu does.
    host.Queue().Post([] {
      Engine::TestAdScreen::Options ad;
      ad.rewarded = true;
      ad.rewardSeconds = 3600;
      Engine::TestAdScreen::Open(std::move(ad));
    });
    sleep(1);
    host.Queue().Post([&] {
      cpu0 = BenchClock::CpuSeconds();
      countdownFrames = countdownDrawn = 0;
      countingDown = true;
    });
    sleep(measure);
    host.Queue().Post([&] {
      countingDown = false;
      std::printf("countdown-frames: %d (%d drawn)\n", countdownFrames, countdownDrawn);
      std::printf("countdown-cpu-percent: %.2f\n", 100 * (BenchClock::CpuSeconds() - cpu0) / measure);
    });
    sleep(0.1);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });

  DesktopLoopHooks hooks;
  hooks.afterFrame = [&](AppRuntime&, const DesktopFrame& f) {
    if (f.first) {
      SDL_DisplayMode mode{};
      if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) displayHz = mode.refresh_rate;
      std::printf("first-frame-ms: %.1f\n", BenchClock::SinceStartMs());
      std::fflush(stdout);
    }
    if (countingDown) {
      ++countdownFrames;
      countdownDrawn += f.drew ? 1 : 0;
    }
    const double now = BenchClock::WallSeconds();
    if (f.drew && tapAt > 0 && now - tapAt < 1.0) {
      if (firstBurst < 0) firstBurst = now;
      else longestGap = std::max(longestGap, now - lastBurst);
      lastBurst = now;
      ++burstFrames;
    }
  };
  const int status = RunDesktop(app, hooks);
  watcher.join();
  if (burstFrames > 1)
    std::printf("transition-fps: %.1f\ntransition-frames: %d\ntransition-longest-frame-ms: %.1f\n",
                (burstFrames - 1) / (lastBurst - firstBurst), burstFrames, 1000 * longestGap);
  std::printf("display-hz: %d\n", displayHz);
  return status;
}
