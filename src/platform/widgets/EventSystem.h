// Input for the UI of one Host: the pointer, taps, drags, the wheel, extra fingers, the back
// key and the keyboard, turned into events for the components under the pointer and into
// Input's state.
//
// The host driver (desktop events, a headless script, a test) calls PointerDown/Move/Up, Wheel,
// BackKey, KeyDown and SetExtraFingers at any time; the calls are queued and handled, in order,
// at the Input stage of the next frame, so app code sees them at one defined point of the frame.
// Keys go to the host's FocusNavigator (Escape is also the back key); a press or the wheel tells
// it that the pointer is in use again.
//
// Hit-testing: the top-most Graphic with raycastTarget under the point, among active objects
// (later in the UiTree order is on top), inside any clip, and not below an InputGroup that
// blocks raycasts. Its object receives the press; the event goes up to the nearest object with a
// handler. A click is a release over the same click handler that got the press. Once the
// pointer moves past the drag threshold, the nearest drag handler that accepts the direction
// takes the drag (and a press that another object held is cancelled: no click).
//
// Input state: touchCount is the pressed pointer (1) plus the extra fingers; during a release
// the releasing finger still counts, as it does on a phone. backKeyDown is true during the
// frame whose Input stage handled a BackKey. pointerPosition follows every pointer event.
//
// Made for a host on first use (EventSystem::For(host)); main thread only.
//
//   auto& events = EventSystem::For(host);
//   events.PointerDown({540, 960});  events.PointerUp({540, 960});   // a tap in the next frame
//   auto result = events.TapObject(closeButtonObject);               // the same, at its centre
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host/Host.h"
#include "platform/host/Math.h"
#include "platform/host/Object.h"
#include "platform/widgets/Graphic.h"
#include "platform/widgets/Keys.h"
#include "platform/widgets/PointerEvents.h"

namespace Engine {

class EventSystem {
 public:
  explicit EventSystem(Host& host);
  void Install(Host& host, const std::shared_ptr<EventSystem>& self);

  static EventSystem& For(Host& host);
  static EventSystem& Current();

  // --- the driver's calls (queued for the next Input stage)
  void PointerDown(Vector2 screenPosition);
  void PointerMove(Vector2 screenPosition);
  void PointerUp(Vector2 screenPosition);
  // Wheel notches; y > 0 scrolls towards the top of the content.
  void Wheel(Vector2 delta);
  void BackKey();
  // A key of the keyboard (see FocusNavigator); Escape also acts as BackKey.
  void KeyDown(KeyPress key);
  // Fingers held on the screen besides the pointer (a script's "fingers N", a held Ctrl key).
  // Takes effect at once.
  void SetExtraFingers(int count);
  int extraFingers() const;

  // Handles everything queued; the Input stage calls it each frame.
  void ProcessQueued();
  bool HasQueued() const { return !queue_.empty(); }

  struct Hit {
    GameObject* object = nullptr;
    Graphic* graphic = nullptr;
  };
  // What a press at this screen point would hit now.
  Hit Raycast(Vector2 screenPosition) const;

  // Where a tap at the object's centre would land; ok is false, with a message naming what is
  // wrong, when the object is inactive, outside every canvas, or covered by another object.
  struct TapCheck {
    bool ok = false;
    std::string message;
    Vector2 point;
    GameObject* hit = nullptr;
  };
  TapCheck CheckTap(GameObject* object) const;
  // The same at a point of the object's (a link in a text) rather than its centre.
  TapCheck CheckTapAt(GameObject* object, Vector2 screenPoint) const;
  // CheckTap, then (when ok) a press and a release at the centre, queued for the next frame's
  // Input stage: both are handled in that one frame, press first.
  TapCheck TapObject(GameObject* object);
  // CheckTap, then (when ok) a press and a release at the centre handled now: the keyboard's
  // activation, from within the Input stage, so it follows every rule a tap follows.
  TapCheck TapNow(GameObject* object);
  TapCheck TapNowAt(GameObject* object, Vector2 screenPoint);

  // Screen pixels the pointer must move while pressed before a drag begins.
  float dragThreshold() const { return dragThreshold_; }
  void SetDragThreshold(float pixels) { dragThreshold_ = pixels; }
  bool IsPointerDown() const { return pressed_; }
  GameObject* PressedObject() const { return pressObject_.Get(); }
  // Events handled so far (for tests and benchmarks).
  long HandledEvents() const { return handled_; }

 private:
  enum class Kind { Down, Move, Up, Wheel, Back, Key };
  struct Queued {
    Kind kind;
    Vector2 value;
    KeyPress key;
  };
  void Handle(const Queued& e);
  void HandleDown(Vector2 p);
  void HandleMove(Vector2 p);
  void HandleUp(Vector2 p);
  void HandleWheel(Vector2 delta);
  void UpdateTouchCount();

  Host& host_;
  std::vector<Queued> queue_;
  float dragThreshold_ = 10;
  long handled_ = 0;

  bool pressed_ = false;
  bool dragging_ = false;
  bool eligibleForClick_ = false;
  Vector2 pressPosition_;
  Vector2 lastPosition_;
  Ref<GameObject> pressObject_;     // what the press hit
  Ref<Component> pressHandler_;     // IPointerDownHandler/IPointerUpHandler that got the press
  Ref<Component> clickHandler_;     // IPointerClickHandler above the pressed object
  Ref<Component> dragHandler_;      // IDragHandler that took the drag
};

}  // namespace Engine
