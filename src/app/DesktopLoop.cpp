#include "app/DesktopLoop.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>

#include <fmt/format.h>

#include "app/WindowHabits.h"
#include "packs/DropImport.h"
#include "platform/adsdk/TestAdScreen.h"
#include "platform/host/Application.h"
#include "platform/host/Log.h"
#include "platform/host/OutsideWork.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/sdl/SdlRenderer.h"
#include "platform/render/sdl/SdlWindow.h"
#include "platform/tween/TweenSystem.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/UiFonts.h"
#include "platform/widgets/UiRenderer.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

void UpdateScreenFacts(Engine::Vector2 size) {
  auto& facts = Engine::Application::Facts();
  facts.screenWidth = static_cast<int>(size.x);
  facts.screenHeight = static_cast<int>(size.y);
  facts.safeArea = {0, 0, size.x, size.y};
  float dpi = 0;
  if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi > 0) facts.dpi = dpi;
}

// Posts from other threads wake the event wait; the flag keeps a late post (a worker finishing
// while the window closes) from touching SDL after the loop is gone.
std::atomic<bool> loopAlive{false};
std::atomic<Uint32> wakeEventType{0};

void WakeLoop() {
  if (!loopAlive.load()) return;
  SDL_Event e{};
  e.type = wakeEventType.load();
  SDL_PushEvent(&e);
}

// Whether the next frame is due at the display's rate rather than when something happens.
bool Busy(Engine::Host& host, const Engine::UiPresenter& presenter) {
  const Engine::TestAdScreen* ad = Engine::TestAdScreen::Current();
  return presenter.DrewLastFrame() || Engine::TweenSystem::For(host).PlayingCount() > 0 || (ad && ad->Counting()) ||
         Engine::OutsideWork::InFlight() > 0 ||
         host.NextWorkTime() <= host.clock().Time();
}

}  // namespace

int RunDesktop(AppRuntime& app, const DesktopLoopHooks& hooks) {
  std::string error;
  WindowHabits habits(Engine::PreferenceStore::Shared());
  std::shared_ptr<Engine::SdlWindow> window = Engine::SdlWindow::Create(habits.OpenOptions(), error);
  if (!window) {
    Engine::Log::Error("Cannot open the app window: " + error);
    return 1;
  }
  const std::string icon = (std::filesystem::path(app.options().assetsDir) / "icons" / "quillfen.png").string();
  std::error_code ec;
  if (std::filesystem::exists(icon, ec) && !window->SetIcon(icon, error)) Engine::Log::Warning("Window icon: " + error);
  std::shared_ptr<Engine::SdlRenderer> renderer = Engine::SdlRenderer::CreateForWindow(window, Engine::UiFonts::Library(), error);
  if (!renderer) {
    Engine::Log::Error("Cannot draw into the app window: " + error);
    return 1;
  }
  const auto interval = std::chrono::duration<double>(1.0 / window->RefreshRate());
  const auto step = std::chrono::duration_cast<SteadyClock::duration>(interval);

  Engine::Host& host = app.host();
  if (Uint32 type = SDL_RegisterEvents(1); type != static_cast<Uint32>(-1)) {
    wakeEventType = type;
    loopAlive = true;
    host.Queue().SetWake(WakeLoop);
  }
  UpdateScreenFacts(window->Size());
  app.LoadScene();

  auto presenter = Engine::UiPresenter::Install(host, renderer);
  Engine::EventSystem& events = Engine::EventSystem::For(host);
  auto* realClock = dynamic_cast<Engine::RealClock*>(&host.clock());
  // Window pixels have y down; screen positions have y up.
  auto toScreen = [&](Engine::Vector2 p) { return Engine::Vector2{p.x, window->Size().y - p.y}; };

  bool running = true;
  int extraFingers = 0;
  // Files dropped together are imported as one set; one without a begin is a set of its own.
  bool dropping = false;
  std::vector<std::string> dropped;
  auto handle = [&](const Engine::WindowEvent& e) {
    const WindowHabits::Outcome habit = habits.Handle(e, *window, events);
    if (habit == WindowHabits::Outcome::Quit) running = false;
    switch (habit == WindowHabits::Outcome::NotMine ? e.type : Engine::WindowEvent::Type::None) {
      case Engine::WindowEvent::Type::Quit: running = false; break;
      case Engine::WindowEvent::Type::PointerDown:
        if (e.button == 1) events.PointerDown(toScreen(e.position));
        break;
      case Engine::WindowEvent::Type::PointerUp:
        if (e.button == 1) events.PointerUp(toScreen(e.position));
        break;
      case Engine::WindowEvent::Type::PointerMove: events.PointerMove(toScreen(e.position)); break;
      case Engine::WindowEvent::Type::Wheel:
        // The wheel acts where the pointer is; the last move may be stale (the window changed size
        // under a pointer that stayed put).
        events.PointerMove(toScreen(e.position));
        events.Wheel(e.wheel);
        break;
      case Engine::WindowEvent::Type::Back:
        if (!e.repeat) events.BackKey();
        break;
      case Engine::WindowEvent::Type::Resized:
        UpdateScreenFacts({static_cast<float>(e.width), static_cast<float>(e.height)});
        presenter->Invalidate();
        break;
      case Engine::WindowEvent::Type::Exposed: presenter->Invalidate(); break;
      case Engine::WindowEvent::Type::DropBegin: dropping = true; break;
      case Engine::WindowEvent::Type::DropFile:
        dropped.push_back(e.path);
        if (!dropping) Quillfen::DropImport::Start(std::exchange(dropped, {}));
        break;
      case Engine::WindowEvent::Type::DropComplete:
        dropping = false;
        Quillfen::DropImport::Start(std::exchange(dropped, {}));
        break;
      default: break;
    }
    // A held Ctrl key puts a second finger on the screen (the screens ignore multi-finger taps).
    int fingers = e.modifiers.control ? 1 : 0;
    if (fingers != extraFingers) events.SetExtraFingers(extraFingers = fingers);
  };

  const auto loopStart = SteadyClock::now();
  auto frameStart = loopStart - std::chrono::duration_cast<SteadyClock::duration>(interval);
  auto slot = frameStart;
  bool busy = true, shownOnce = false;
  long frames = 0;
  while (running) {
    // Wait for the next frame: its slot at the display's rate while something moves, else the next
    // event or timed routine. Events that arrive meanwhile are taken in order. Slots follow each
    // other, not the last frame's start, so waits rounded up to whole milliseconds do not add up
    // to a lower rate.
    slot = std::max(slot + step, SteadyClock::now() - step);
    auto due = slot;
    const bool idle = !busy;
    if (idle) {
      const double next = host.NextWorkTime();
      if (std::isinf(next)) {
        due = SteadyClock::time_point::max();
      } else {
        const double left = next - host.clock().Time() - std::chrono::duration<double>(SteadyClock::now() - frameStart).count();
        due = std::max(due, SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                     std::chrono::duration<double>(std::max(0.0, left))));
      }
    }
    Engine::WindowEvent e;
    while (running) {
      const auto now = SteadyClock::now();
      if (now >= due) {
        while (window->PollEvent(e)) handle(e);
        break;
      }
      const auto leftMs = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
      const int waitMs = static_cast<int>(std::min<long long>(leftMs, std::numeric_limits<int>::max() / 2));
      if (!window->WaitEvent(e, waitMs)) continue;
      handle(e);
      while (window->PollEvent(e)) handle(e);
      // Something happened while idle: answer it now, but never faster than the display's rate.
      if (idle) due = std::max(SteadyClock::now(), frameStart + step);
    }
    if (idle) slot = SteadyClock::now();
    if (!running) break;
    if (idle && realClock) realClock->Idled(interval.count());
    frameStart = SteadyClock::now();
    host.RunFrame();
    ++frames;
    const bool drew = presenter->DrewLastFrame();
    busy = Busy(host, *presenter);
    if (hooks.afterFrame) {
      DesktopFrame f{drew, drew && !shownOnce};
      hooks.afterFrame(app, f);
    }
    if (drew && !shownOnce) {
      shownOnce = true;
      Engine::Log::Info(fmt::format("Window: first frame shown ({}, {})", window->DriverName(), renderer->BackendName()));
    }
  }
  habits.Save(*window);
  loopAlive = false;
  presenter->Uninstall(host);
  Engine::Log::Info(fmt::format("Window: {} frames, {} drawn", frames, presenter->FramesDrawn()));
  return 0;
}
