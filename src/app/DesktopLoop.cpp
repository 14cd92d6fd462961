#include "app/DesktopLoop.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/WindowHabits.h"
#include "packs/DropImport.h"
#include "platform/host/Application.h"
#include "platform/host/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/sdl/SdlRenderer.h"
#include "platform/render/sdl/SdlWindow.h"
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

// Posts from other threads wake the event wait with an event of this type. Shared with the
// queue's wake function: a late post (a worker finishing while the window closes) finds the loop
// gone and leaves SDL alone.
struct Wake {
  std::atomic<bool> alive{false};
  Uint32 eventType = 0;

  void operator()() const {
    if (!alive.load()) return;
    SDL_Event e{};
    e.type = eventType;
    SDL_PushEvent(&e);
  }
};

// The window, what draws into it, and the loop that runs the host's frames in it.
class DesktopLoop {
 public:
  DesktopLoop(AppRuntime& app, const DesktopLoopHooks& hooks) : app_(app), hooks_(hooks), host_(app.host()) {}

  // Opens the window with the app's icon and a renderer for it; false (logged) when it cannot.
  bool Open();
  // Loads the scene and runs frames until the window is closed.
  void Run();

 private:
  void HandleEvent(const Engine::WindowEvent& e);
  // Window pixels have y down; screen positions have y up.
  Engine::Vector2 ToScreen(Engine::Vector2 p) const { return {p.x, window_->Size().y - p.y}; }
  // When the next frame is due: its slot at the display's rate while the host wants frames, else
  // the time the host next has work for (never, when nothing waits).
  SteadyClock::time_point NextDue(bool idle);
  // Sleeps in the window's event wait until `due`, handling the events that come meanwhile.
  void WaitUntil(SteadyClock::time_point due, bool idle);
  void RunOneFrame();

  AppRuntime& app_;
  const DesktopLoopHooks& hooks_;
  Engine::Host& host_;
  std::optional<WindowHabits> habits_;  // the window's size, place and keys
  std::shared_ptr<Engine::SdlWindow> window_;
  std::shared_ptr<Engine::SdlRenderer> renderer_;
  std::shared_ptr<Engine::UiPresenter> presenter_;
  std::shared_ptr<Wake> wake_ = std::make_shared<Wake>();
  std::chrono::duration<double> interval_{};
  SteadyClock::duration step_{};
  SteadyClock::time_point frameStart_, slot_;
  bool running_ = true;
  bool busy_ = true;
  bool shownOnce_ = false;
  int extraFingers_ = 0;
  // Files dropped together are imported as one set; one without a begin is a set of its own.
  bool dropping_ = false;
  std::vector<std::string> dropped_;
  long frames_ = 0;
};

bool DesktopLoop::Open() {
  std::string error;
  habits_.emplace(Engine::PreferenceStore::Shared());
  window_ = Engine::SdlWindow::Create(habits_->OpenOptions(), error);
  if (!window_) {
    Engine::Log::Error("Cannot open the app window: " + error);
    return false;
  }
  const std::string icon = (std::filesystem::path(app_.options().assetsDir) / "icons" / "quillfen.png").string();
  std::error_code ec;
  if (std::filesystem::exists(icon, ec) && !window_->SetIcon(icon, error)) Engine::Log::Warning("Window icon: " + error);
  renderer_ = Engine::SdlRenderer::CreateForWindow(window_, Engine::UiFonts::Library(), error);
  if (!renderer_) {
    Engine::Log::Error("Cannot draw into the app window: " + error);
    return false;
  }
  interval_ = std::chrono::duration<double>(1.0 / window_->RefreshRate());
  step_ = std::chrono::duration_cast<SteadyClock::duration>(interval_);
  return true;
}

void DesktopLoop::HandleEvent(const Engine::WindowEvent& e) {
  Engine::EventSystem& events = Engine::EventSystem::For(host_);
  const WindowHabits::Outcome habit = habits_->Handle(e, *window_, events);
  if (habit == WindowHabits::Outcome::Quit) running_ = false;
  switch (habit == WindowHabits::Outcome::NotMine ? e.type : Engine::WindowEvent::Type::None) {
    case Engine::WindowEvent::Type::Quit: running_ = false; break;
    case Engine::WindowEvent::Type::PointerDown:
      if (e.button == 1) events.PointerDown(ToScreen(e.position));
      break;
    case Engine::WindowEvent::Type::PointerUp:
      if (e.button == 1) events.PointerUp(ToScreen(e.position));
      break;
    case Engine::WindowEvent::Type::PointerMove: events.PointerMove(ToScreen(e.position)); break;
    case Engine::WindowEvent::Type::Wheel:
      // The wheel acts where the pointer is; the last move may be stale (the window changed size
      // under a pointer that stayed put).
      events.PointerMove(ToScreen(e.position));
      events.Wheel(e.wheel);
      break;
    case Engine::WindowEvent::Type::Back:
      if (!e.repeat) events.BackKey();
      break;
    case Engine::WindowEvent::Type::Resized:
      UpdateScreenFacts({static_cast<float>(e.width), static_cast<float>(e.height)});
      presenter_->Invalidate();
      break;
    case Engine::WindowEvent::Type::Exposed: presenter_->Invalidate(); break;
    case Engine::WindowEvent::Type::DropBegin: dropping_ = true; break;
    case Engine::WindowEvent::Type::DropFile:
      dropped_.push_back(e.path);
      if (!dropping_) Quillfen::DropImport::Start(std::exchange(dropped_, {}));
      break;
    case Engine::WindowEvent::Type::DropComplete:
      dropping_ = false;
      Quillfen::DropImport::Start(std::exchange(dropped_, {}));
      break;
    default: break;
  }
  // A held Ctrl key puts a second finger on the screen (the screens ignore multi-finger taps).
  int fingers = e.modifiers.control ? 1 : 0;
  if (fingers != extraFingers_) events.SetExtraFingers(extraFingers_ = fingers);
}

SteadyClock::time_point DesktopLoop::NextDue(bool idle) {
  // Slots follow each other, not the last frame's start, so waits rounded up to whole
  // milliseconds do not add up to a lower rate.
  slot_ = std::max(slot_ + step_, SteadyClock::now() - step_);
  if (!idle) return slot_;
  const double next = host_.NextFrameTime();
  if (std::isinf(next)) return SteadyClock::time_point::max();
  const double left = next - host_.clock().Time() - std::chrono::duration<double>(SteadyClock::now() - frameStart_).count();
  return std::max(slot_, SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                  std::chrono::duration<double>(std::max(0.0, left))));
}

void DesktopLoop::WaitUntil(SteadyClock::time_point due, bool idle) {
  Engine::WindowEvent e;
  while (running_) {
    const auto now = SteadyClock::now();
    if (now >= due) {
      while (window_->PollEvent(e)) HandleEvent(e);
      return;
    }
    const auto leftMs = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
    const int waitMs = static_cast<int>(std::min<long long>(leftMs, std::numeric_limits<int>::max() / 2));
    if (!window_->WaitEvent(e, waitMs)) continue;
    HandleEvent(e);
    while (window_->PollEvent(e)) HandleEvent(e);
    // Something happened while idle: answer it now, but never faster than the display's rate.
    if (idle) due = std::max(SteadyClock::now(), frameStart_ + step_);
  }
}

void DesktopLoop::RunOneFrame() {
  frameStart_ = SteadyClock::now();
  host_.RunFrame();
  ++frames_;
  const bool drew = presenter_->DrewLastFrame();
  busy_ = host_.NextFrameTime() <= host_.clock().Time();
  if (hooks_.afterFrame) hooks_.afterFrame(app_, DesktopFrame{drew, drew && !shownOnce_});
  if (drew && !shownOnce_) {
    shownOnce_ = true;
    Engine::Log::Info(fmt::format("Window: first frame shown ({}, {})", window_->DriverName(), renderer_->BackendName()));
  }
}

void DesktopLoop::Run() {
  if (Uint32 type = SDL_RegisterEvents(1); type != static_cast<Uint32>(-1)) {
    wake_->eventType = type;
    wake_->alive = true;
    host_.Queue().SetWake([wake = wake_] { (*wake)(); });
  }
  UpdateScreenFacts(window_->Size());
  app_.LoadScene();
  presenter_ = Engine::UiPresenter::Install(host_, renderer_);
  auto* realClock = dynamic_cast<Engine::RealClock*>(&host_.clock());

  frameStart_ = SteadyClock::now() - step_;
  slot_ = frameStart_;
  while (running_) {
    // Wait for the next frame: its slot at the display's rate while something moves, else the
    // next event or the host's next work. Events that arrive meanwhile are taken in order.
    const bool idle = !busy_;
    WaitUntil(NextDue(idle), idle);
    if (idle) slot_ = SteadyClock::now();
    if (!running_) break;
    if (idle && realClock) realClock->Idled(interval_.count());
    RunOneFrame();
  }
  habits_->Save(*window_);
  wake_->alive = false;
  presenter_->Uninstall(host_);
  Engine::Log::Info(fmt::format("Window: {} frames, {} drawn", frames_, presenter_->FramesDrawn()));
}

}  // namespace

int RunDesktop(AppRuntime& app, const DesktopLoopHooks& hooks) {
  DesktopLoop loop(app, hooks);
  if (!loop.Open()) return 1;
  loop.Run();
  return 0;
}
