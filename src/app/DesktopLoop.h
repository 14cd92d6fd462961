// The desktop host: a real window, real time, the mouse as a finger and Escape as the back key;
// the keyboard's focus keys and the window's habits (its place kept, Ctrl+Q, F11) are
// WindowHabits'.
//
// Frames run at the display's rate while the host wants them (Host::NextFrameTime: a frame drew,
// a tween plays, outside work is in flight); otherwise the loop sleeps in the window's event wait
// until an event, a post to the main-thread queue or the host's next timed work is due. A frame whose
// picture did not change neither draws nor presents.
#pragma once

#include <functional>

#include "app/AppRuntime.h"

struct DesktopFrame {
  bool drew = false;       // the frame changed the picture and was presented
  bool first = false;      // the first frame presented
};

struct DesktopLoopHooks {
  // After each frame, on the main thread (benchmarks watch the loop through it).
  std::function<void(AppRuntime&, const DesktopFrame&)> afterFrame;
};

// Opens the window and runs frames until it is closed. Returns the exit status.
int RunDesktop(AppRuntime& app, const DesktopLoopHooks& hooks = {});
