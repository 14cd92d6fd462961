#include "app/WindowHabits.h"

#include <SDL.h>

#include "app/DesktopKeys.h"
#include "platform/host/Log.h"

WindowHabits::WindowHabits(Engine::PreferenceStore* prefs) : prefs_(prefs) {
  if (prefs_) stored_ = LoadWindowPlacement(*prefs_);
  if (stored_) plain_ = stored_->place;
}

Engine::SdlWindow::Options WindowHabits::OpenOptions() const {
  Engine::SdlWindow::Options options;
  if (!stored_) return options;
  const WindowPlacement stored = *stored_;
  options.place = [stored](const std::vector<Engine::Rect>& displays) -> std::optional<Engine::Rect> {
    return FitToScreens(stored, displays, kMinWidth, kMinHeight).place;
  };
  options.fullScreen = stored.fullScreen;
  options.maximized = stored.maximized;
  return options;
}

void WindowHabits::Remember(const Engine::SdlWindow& window) {
  if (!window.IsFullScreen() && !window.IsMaximized()) plain_ = window.Place();
}

WindowHabits::Outcome WindowHabits::Handle(const Engine::WindowEvent& e, Engine::SdlWindow& window,
                                           Engine::EventSystem& events) {
  using Type = Engine::WindowEvent::Type;
  switch (e.type) {
    case Type::Moved:
    case Type::Resized:
      Remember(window);
      return Outcome::NotMine;  // the loop has its own use for a resize
    case Type::FocusLost:
      Save(window);
      return Outcome::NotMine;
    case Type::Back:
      // Escape: the UI's key (the back key, and the keyboard now in use); the system's own back
      // key stays the back key alone.
      if (e.key != SDLK_ESCAPE) return Outcome::NotMine;
      [[fallthrough]];
    case Type::Key: {
      const DesktopKeyAction action = DesktopKeyFor(e.key, e.modifiers, e.repeat);
      switch (action.kind) {
        case DesktopKeyAction::Kind::None: return e.type == Type::Back ? Outcome::Handled : Outcome::NotMine;
        case DesktopKeyAction::Kind::UiKey: events.KeyDown(action.key); return Outcome::Handled;
        case DesktopKeyAction::Kind::Quit: return Outcome::Quit;
        case DesktopKeyAction::Kind::ToggleFullScreen: {
          Remember(window);
          std::string error;
          if (!window.SetFullScreen(!window.IsFullScreen(), error)) Engine::Log::Warning("Full screen: " + error);
          return Outcome::Handled;
        }
      }
      return Outcome::NotMine;
    }
    default: return Outcome::NotMine;
  }
}

void WindowHabits::Save(const Engine::SdlWindow& window) {
  if (!prefs_) return;
  Remember(window);
  WindowPlacement now;
  now.place = plain_ ? *plain_ : window.Place();
  now.fullScreen = window.IsFullScreen();
  now.maximized = !now.fullScreen && window.IsMaximized();
  SaveWindowPlacement(*prefs_, now);
}
