// Where the app window was when it last closed, kept in the preferences, and how that place is
// fitted to the screens there are at the next start, so a monitor that has gone since, or a
// smaller one, never leaves the window out of reach.
//
// Preference keys (integers, desktop units): "windowX", "windowY", "windowWidth",
// "windowHeight", and "windowFullScreen" / "windowMaximized" (0 or 1). The size and position are
// those of the plain window, also when it closed in full screen or maximized. Main thread only.
//
//   std::optional<WindowPlacement> last = LoadWindowPlacement(prefs);
//   if (last) *last = FitToScreens(*last, SdlWindow::DisplayAreas(), 180, 320);
#pragma once

#include <optional>
#include <vector>

#include "platform/host/Math.h"
#include "platform/prefs/PreferenceStore.h"

struct WindowPlacement {
  Engine::Rect place;  // desktop units: x, y of the top-left corner, width, height
  bool fullScreen = false;
  bool maximized = false;
  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// The stored placement; none when nothing is stored or the stored size is not a size.
std::optional<WindowPlacement> LoadWindowPlacement(const Engine::PreferenceStore& prefs);
void SaveWindowPlacement(Engine::PreferenceStore& prefs, const WindowPlacement& placement);

// The placement moved and shrunk as little as needed to be usable on these screens (their
// usable areas): a window whose title strip is on a screen stays where it is; one that is off
// every screen, or larger than the screen it is mostly on, is put on the screen it overlaps most
// (else the one nearest to it), shrunk to fit with its shape kept, inside that screen. No screens
// known: only the minimum size applies.
WindowPlacement FitToScreens(WindowPlacement placement, const std::vector<Engine::Rect>& screens, float minWidth,
                             float minHeight);
