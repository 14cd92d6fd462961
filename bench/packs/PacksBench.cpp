// My packs in the desktop window with COUNT packs installed (made in the game folder when it
// has none): milliseconds from the tap on the main menu's button to the first frame that shows
// rows, frames drawn a second while a wheel then scrolls the list down and up, and the peak
// memory of the run.
//
//   qf_bench_packs COUNT -- --game-dir DIR --data-dir DIR [quillfen options]
// The data folder should already hold a consent choice, so the main menu is where it starts.
#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "BenchClock.h"
#include "app/AppRuntime.h"
#include "app/CommandLine.h"
#include "app/DesktopLoop.h"
#include "app/Frontend.h"
#include "platform/audio/AudioDevice.h"
#include "platform/host/Log.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/ScrollRect.h"

namespace fs = std::filesystem;

namespace {

// Behaviour and resource packs in turn, every other one with an icon, and one world that has
// the first hundred on.
void MakePacks(const fs::path& gameDir, int count, const fs::path& icon) {
  std::string worldList = "[";
  for (int i = 0; i < count; ++i) {
    bool behavior = i % 2 == 0;
    std::string name = fmt::format("Bench Pack {:04}", i);
    fs::path dir = gameDir / (behavior ? "behavior_packs" : "resource_packs") / name;
    fs::create_directories(dir);
    std::string uuid = fmt::format("{:08x}-0000-4000-8000-{:012x}", i, i);
    std::ofstream(dir / "manifest.json") << fmt::format(
        R"({{"format_version": 2, "header": {{"name": "{}", "description": "Pack number {}.", "uuid": "{}",)"
        R"( "version": [1, 0, {}], "min_engine_version": [1, 20, 0]}}, "modules": [{{"type": "{}",)"
        R"( "uuid": "{:08x}-1111-4000-8000-{:012x}", "version": [1, 0, 0]}}]}})",
        name, i, uuid, i % 10, behavior ? "data" : "resources", i, i);
    if (i % 2 == 1) {
      std::error_code ec;
      fs::copy_file(icon, dir / "pack_icon.png", fs::copy_options::overwrite_existing, ec);
    }
    if (behavior && i < 200) worldList += fmt::format(R"({}{{"pack_id": "{}", "version": [1, 0, {}]}})", i ? "," : "", uuid, i % 10);
  }
  fs::path world = gameDir / "minecraftWorlds" / "bench";
  fs::create_directories(world);
  std::ofstream(world / "levelname.txt") << "Bench World\n";
  std::ofstream(world / "world_behavior_packs.json") << worldList << "]\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qf_bench_packs COUNT -- --game-dir DIR --data-dir DIR [quillfen options]\n");
    return 2;
  }
  const int count = std::atoi(argv[1]);
  std::vector<std::string> args;
  for (int i = 2; i < argc; ++i)
    if (std::string(argv[i]) != "--") args.emplace_back(argv[i]);
  CommandLine options = ParseCommandLine(args);
  if (options.assetsDir.empty()) options.assetsDir = FirstExisting(AssetsCandidates(QF_BUILD_DIR), /*folder=*/true).string();
  if (options.gameDir.empty()) {
    std::fprintf(stderr, "qf_bench_packs: give --game-dir\n");
    return 2;
  }
  std::error_code ec;
  if (!fs::exists(fs::path(options.gameDir) / "behavior_packs", ec))
    MakePacks(options.gameDir, count, fs::path(options.assetsDir) / "pictures" / "mod_glowcap_lanterns.png");

  Engine::Log::SetMinimumLevel(Engine::LogLevel::Error);
  Engine::Log::AddConsoleSink(false);
  AppRuntime app(options, std::cout);
  Engine::Host& host = app.host();

  auto found = [&](const char* path) -> Engine::GameObject* {
    auto all = host.FindByPath(path);
    return all.size() == 1 ? all[0] : nullptr;
  };
  double tapAt = -1, firstRowsMs = -1, scrollStart = -1, scrollEnd = -1, lastDrawn = -1, longestGap = 0;
  int scrollFrames = 0, displayHz = 60;
  std::atomic<bool> scrolling{false};
  std::atomic<int> pointerX{0}, pointerY{0};

  std::thread watcher([&] {
    // The first click of a run opens the sound device (about 100 ms here), whichever button it
    // is; a user on the menu has clicked before, so the device is opened first.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    host.Queue().Post([] { Engine::AudioDevice::Open(); });
    // The loading screen covers the menu for its first seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    host.Queue().Post([&] {
      Engine::GameObject* button = found("mainMenuScreen/myPacksBtn");
      if (button && Engine::EventSystem::For(host).TapObject(button).ok) tapAt = BenchClock::WallSeconds();
      else std::printf("my-packs: the main menu's My packs button is not there to tap\n");
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // A wheel turned steadily, down for two seconds and up for two, with turns coming faster than
    // the display shows frames, so every frame has one to draw.
    scrolling = true;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
      SDL_Event wheel{};
      wheel.type = SDL_MOUSEWHEEL;
      wheel.wheel.preciseY = wheel.wheel.y = i < 240 ? -1 : 1;
      wheel.wheel.mouseX = pointerX;
      wheel.wheel.mouseY = pointerY;
      wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
      SDL_PushEvent(&wheel);
      std::this_thread::sleep_for(std::chrono::microseconds(1000000 / 120));
    }
    scrolling = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });

  DesktopLoopHooks hooks;
  hooks.afterFrame = [&](AppRuntime&, const DesktopFrame& f) {
    const double now = BenchClock::WallSeconds();
    if (f.first) {
      SDL_DisplayMode mode{};
      if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) displayHz = mode.refresh_rate;
      if (SDL_Window* w = SDL_GetWindowFromID(1)) {  // the app's one window
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        pointerX = ww / 2, pointerY = wh / 2;
      }
    }
    if (tapAt > 0 && firstRowsMs < 0 && f.drew) {
      Engine::GameObject* row = found("myPacksScreen/pack1");
      if (row && row->activeInHierarchy()) firstRowsMs = 1000 * (now - tapAt);
    }
    if (scrolling && f.drew) {
      if (scrollStart < 0) scrollStart = now;
      else longestGap = std::max(longestGap, now - lastDrawn);
      lastDrawn = scrollEnd = now;
      ++scrollFrames;
    }
  };
  const int status = RunDesktop(app, hooks);
  watcher.join();
  std::printf("packs: %d\n", count);
  std::printf("first-rows-ms: %.1f\n", firstRowsMs);
  if (scrollFrames > 1 && scrollEnd > scrollStart)
    std::printf("scroll-fps: %.1f\nscroll-longest-frame-ms: %.1f\n", (scrollFrames - 1) / (scrollEnd - scrollStart),
                1000 * longestGap);
  std::printf("display-hz: %d\n", displayHz);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak-rss-mb: %.1f\n", static_cast<double>(usage.ru_maxrss) / 1024);
  return status;
}
