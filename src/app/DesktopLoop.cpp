#include "app/DesktopLoop.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/host/Application.h"
#include "platform/host/Log.h"
#include "platform/render/sdl/SdlRenderer.h"
#include "platform/render/sdl/SdlWindow.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/UiFonts.h"
#include "platform/widgets/UiRenderer.h"

namespace {

void UpdateScreenFacts(Engine::Vector2 size) {
  auto& facts = Engine::Application::Facts();
  facts.screenWidth = static_cast<int>(size.x);
  facts.screenHeight = static_cast<int>(size.y);
  facts.safeArea = {0, 0, size.x, size.y};
  float dpi = 0;
  if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi > 0) facts.dpi = dpi;
}

}  // namespace

int RunDesktop(AppRuntime& app) {
  std::string error;
  std::shared_ptr<Engine::SdlWindow> window = Engine::SdlWindow::Create({}, error);
  if (!window) {
    Engine::Log::Error("Cannot open the app window: " + error);
    return 1;
  }
  std::shared_ptr<Engine::SdlRenderer> renderer = Engine::SdlRenderer::CreateForWindow(window, Engine::UiFonts::Library(), error);
  if (!renderer) {
    Engine::Log::Error("Cannot draw into the app window: " + error);
    return 1;
  }
  UpdateScreenFacts(window->Size());
  app.LoadScene();

  Engine::Host& host = app.host();
  Engine::UiRenderer::Install(host, renderer);
  Engine::EventSystem& events = Engine::EventSystem::For(host);
  // Window pixels have y down; screen positions have y up.
  auto toScreen = [&](Engine::Vector2 p) { return Engine::Vector2{p.x, window->Size().y - p.y}; };

  constexpr auto kFrame = std::chrono::microseconds(16'667);
  bool running = true;
  int extraFingers = 0;
  while (running) {
    auto frameStart = std::chrono::steady_clock::now();
    Engine::WindowEvent e;
    while (window->PollEvent(e)) {
      switch (e.type) {
        case Engine::WindowEvent::Type::Quit: running = false; break;
        case Engine::WindowEvent::Type::PointerDown:
          if (e.button == 1) events.PointerDown(toScreen(e.position));
          break;
        case Engine::WindowEvent::Type::PointerUp:
          if (e.button == 1) events.PointerUp(toScreen(e.position));
          break;
        case Engine::WindowEvent::Type::PointerMove: events.PointerMove(toScreen(e.position)); break;
        case Engine::WindowEvent::Type::Wheel: events.Wheel(e.wheel); break;
        case Engine::WindowEvent::Type::Back:
          if (!e.repeat) events.BackKey();
          break;
        case Engine::WindowEvent::Type::Resized: UpdateScreenFacts({static_cast<float>(e.width), static_cast<float>(e.height)}); break;
        default: break;
      }
      // A held Ctrl key puts a second finger on the screen (the screens ignore multi-finger taps).
      int fingers = e.modifiers.control ? 1 : 0;
      if (fingers != extraFingers) events.SetExtraFingers(extraFingers = fingers);
    }
    host.RunFrame();
    std::this_thread::sleep_until(frameStart + kFrame);
  }
  return 0;
}
