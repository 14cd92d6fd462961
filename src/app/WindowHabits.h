// What a desktop user expects of the app window beyond the UI: it opens where it was left (the
// stored place fitted to the screens there are now, full screen or maximized again if it was),
// the keyboard reaches the UI (DesktopKeys.h), Ctrl+Q closes it as its close button does and F11
// switches full screen. The place is written to the preferences when the window loses the
// focus and when it closes, not on every move. Main thread only.
//
//   WindowHabits habits(prefs);
//   auto window = SdlWindow::Create(habits.OpenOptions(), error);
//   ... each event: if (habits.Handle(e, *window, events) == WindowHabits::Outcome::Quit) stop;
//   habits.Save(*window);   // as the loop ends
#pragma once

#include <optional>

#include "app/WindowPlacement.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/sdl/SdlWindow.h"
#include "platform/widgets/EventSystem.h"

class WindowHabits {
 public:
  // prefs may be null: nothing is restored or kept.
  explicit WindowHabits(Engine::PreferenceStore* prefs);

  Engine::SdlWindow::Options OpenOptions() const;

  enum class Outcome { NotMine, Handled, Quit };
  // Keys, moves, resizes and focus changes; other events are NotMine.
  Outcome Handle(const Engine::WindowEvent& event, Engine::SdlWindow& window, Engine::EventSystem& events);
  void Save(const Engine::SdlWindow& window);

  // The window's smallest size, in the desktop's units.
  static constexpr float kMinWidth = 180, kMinHeight = 320;

 private:
  void Remember(const Engine::SdlWindow& window);

  Engine::PreferenceStore* prefs_;
  std::optional<WindowPlacement> stored_;
  // The plain window's last place (not full screen or maximized).
  std::optional<Engine::Rect> plain_;
};
