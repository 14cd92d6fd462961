// What the EventSystem tells the components under the pointer. A component receives an event by
// deriving from the handler interface; the event goes to the nearest object, from the one hit
// upwards, that has an enabled handler for it (a tap on a button's label reaches the button).
//
// Positions are screen pixels, y-up, as Input::pointerPosition. Main thread only.
//
//   class LinkChecker : public Engine::Behaviour, public Engine::IPointerClickHandler {
//     void OnPointerClick(const Engine::PointerEventData& e) override { ... }
//   };
#pragma once

#include "platform/host/Math.h"

namespace Engine {

class GameObject;

struct PointerEventData {
  Vector2 position;       // now
  Vector2 pressPosition;  // where the press began
  Vector2 delta;          // since the last move (drags)
  Vector2 scrollDelta;    // wheel: y > 0 scrolls towards the top of the content
  GameObject* hitObject = nullptr;  // what the pointer is over now (valid during the call only)
  bool dragging = false;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& event) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  // Sent to the object that got the press, wherever the pointer is released.
  virtual void OnPointerUp(const PointerEventData& event) = 0;
};
// A click: a press and a release over the same handler, with no drag in between that another
// object took over.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& event) = 0;
};
// Drags: once the pointer has moved past the drag threshold while pressed, the nearest drag
// handler above the pressed object that accepts the movement's direction gets the drag.
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  // Whether this handler takes a drag that starts with this movement (screen pixels).
  virtual bool AcceptsDrag(Vector2 /*initialDelta*/) const { return true; }
  virtual void OnBeginDrag(const PointerEventData& /*event*/) {}
  virtual void OnDrag(const PointerEventData& event) = 0;
  virtual void OnEndDrag(const PointerEventData& /*event*/) {}
};
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(const PointerEventData& event) = 0;
};

}  // namespace Engine
