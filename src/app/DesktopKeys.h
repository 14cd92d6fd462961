// What a key of the desktop keyboard does in the app window: a key for the UI's focus and
// activation (Tab, arrows, Return, space, Home/End/PageUp/PageDown), Escape as the back key,
// Ctrl+Q to quit as the window's close button does, F11 to toggle full screen. Auto-repeats of
// a held key move the focus and scroll, but never activate, go back, quit or switch twice.
#pragma once

#include "platform/render/sdl/SdlWindow.h"
#include "platform/widgets/Keys.h"

struct DesktopKeyAction {
  enum class Kind { None, UiKey, Quit, ToggleFullScreen };
  Kind kind = Kind::None;
  Engine::KeyPress key;  // UiKey
  friend bool operator==(const DesktopKeyAction&, const DesktopKeyAction&) = default;
};

// sdlKey: the SDL key code of a key going down.
DesktopKeyAction DesktopKeyFor(int sdlKey, Engine::KeyModifiers modifiers, bool repeat);
