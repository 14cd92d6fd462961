#include "app/DesktopKeys.h"

#include <SDL.h>

DesktopKeyAction DesktopKeyFor(int sdlKey, Engine::KeyModifiers modifiers, bool repeat) {
  using Engine::Key;
  using Kind = DesktopKeyAction::Kind;
  auto ui = [&](Key key, bool repeats = true) {
    if (repeat && !repeats) return DesktopKeyAction{};
    return DesktopKeyAction{Kind::UiKey, {key, modifiers.shift}};
  };
  if (modifiers.control && !modifiers.alt && sdlKey == SDLK_q) return repeat ? DesktopKeyAction{} : DesktopKeyAction{Kind::Quit, {}};
  // Other chords belong to the desktop (Alt+Tab) or to nothing yet.
  if (modifiers.alt) return {};
  switch (sdlKey) {
    case SDLK_F11: return repeat ? DesktopKeyAction{} : DesktopKeyAction{Kind::ToggleFullScreen, {}};
    case SDLK_TAB: return ui(Key::Tab);
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return ui(Key::Return, false);
    case SDLK_SPACE: return ui(Key::Space, false);
    case SDLK_UP: return ui(Key::Up);
    case SDLK_DOWN: return ui(Key::Down);
    case SDLK_LEFT: return ui(Key::Left);
    case SDLK_RIGHT: return ui(Key::Right);
    case SDLK_HOME: return ui(Key::Home, false);
    case SDLK_END: return ui(Key::End, false);
    case SDLK_PAGEUP: return ui(Key::PageUp);
    case SDLK_PAGEDOWN: return ui(Key::PageDown);
    case SDLK_ESCAPE: return ui(Key::Escape, false);
    default: return {};
  }
}
