// Pointer, touch and back-key state, written by the host driver (desktop events or a headless
// script) and read by the event system and app code. It belongs to the current host. Main thread
// only.
#pragma once

#include "platform/host/Math.h"

namespace Engine {

class Input {
 public:
  // Fingers on the screen (a held mouse button counts as one).
  static int touchCount() { return State().touchCount; }
  // Pointer position in screen pixels, origin at the lower-left corner.
  static Vector2 pointerPosition() { return State().pointer; }
  // True during the frame in which the back key went down.
  static bool backKeyDown() { return State().backDown; }

  struct InputState {
    int touchCount = 0;
    int extraFingers = 0;  // fingers added by a script or a held modifier key
    Vector2 pointer{0, 0};
    bool backDown = false;
  };
  // The current host's input (a fresh host starts with none).
  static InputState& State();
};

}  // namespace Engine
