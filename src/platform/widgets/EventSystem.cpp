#include "platform/widgets/EventSystem.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/host/Application.h"
#include "platform/host/Guard.h"
#include "platform/host/Input.h"
#include "platform/widgets/FocusNavigator.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/HostSystem.h"
#include "platform/widgets/UiTree.h"

namespace Engine {
namespace {

bool Live(const Component* c) {
  if (c->IsDestroyed()) return false;
  if (auto* b = dynamic_cast<const Behaviour*>(c)) return b->isActiveAndEnabled();
  return c->gameObject() && c->gameObject()->activeInHierarchy();
}

// The nearest component, from `object` up, that handles I.
template <class I>
Component* FindHandler(GameObject* object) {
  for (GameObject* o = object; o; o = o->parent()) {
    for (const auto& c : o->components())
      if (dynamic_cast<I*>(c.get()) && Live(c.get())) return c.get();
  }
  return nullptr;
}

template <class I, class F>
void Send(Component* target, const char* what, F&& call) {
  if (!target || !Live(target)) return;
  if (I* handler = dynamic_cast<I*>(target)) Guard(what, [&] { call(*handler); }, target);
}

std::string Point(Vector2 p) { return fmt::format("({:.0f}, {:.0f})", p.x, p.y); }

}  // namespace

EventSystem::EventSystem(Host& host) : host_(host) {
  // Input's state is process-wide; a new host starts from a clean one.
  Input::State() = {};
}

void EventSystem::Install(Host& host, const std::shared_ptr<EventSystem>& self) {
  host.AddStage(FrameStage::Input, "EventSystem", [self] { self->ProcessQueued(); });
}

EventSystem& EventSystem::For(Host& host) { return HostSystem<EventSystem>::For(host); }
EventSystem& EventSystem::Current() { return For(Host::Current()); }

void EventSystem::PointerDown(Vector2 p) { queue_.push_back({Kind::Down, p, {}}); }
void EventSystem::PointerMove(Vector2 p) { queue_.push_back({Kind::Move, p, {}}); }
void EventSystem::PointerUp(Vector2 p) { queue_.push_back({Kind::Up, p, {}}); }
void EventSystem::Wheel(Vector2 delta) { queue_.push_back({Kind::Wheel, delta, {}}); }
void EventSystem::BackKey() { queue_.push_back({Kind::Back, {}, {}}); }
void EventSystem::KeyDown(KeyPress key) { queue_.push_back({Kind::Key, {}, key}); }

void EventSystem::SetExtraFingers(int count) {
  Input::State().extraFingers = count < 0 ? 0 : count;
  UpdateTouchCount();
}

int EventSystem::extraFingers() const { return Input::State().extraFingers; }

void EventSystem::UpdateTouchCount() {
  auto& s = Input::State();
  s.touchCount = (pressed_ ? 1 : 0) + s.extraFingers;
}

void EventSystem::ProcessQueued() {
  Input::State().backDown = false;
  if (queue_.empty()) return;
  LayoutRebuilder::FlushPending();
  auto batch = std::move(queue_);
  queue_.clear();
  for (const Queued& e : batch) Guard("EventSystem", [&] { Handle(e); });
}

void EventSystem::Handle(const Queued& e) {
  ++handled_;
  switch (e.kind) {
    case Kind::Down:
      HandleDown(e.value);
      FocusNavigator::For(host_).PointerUsed(pressObject_.Get());
      break;
    case Kind::Move: HandleMove(e.value); break;
    case Kind::Up: HandleUp(e.value); break;
    case Kind::Wheel:
      HandleWheel(e.value);
      FocusNavigator::For(host_).PointerUsed(nullptr);
      break;
    case Kind::Back: Input::State().backDown = true; break;
    case Kind::Key:
      if (e.key.key == Key::Escape) Input::State().backDown = true;
      FocusNavigator::For(host_).HandleKey(e.key, *this);
      break;
  }
}

EventSystem::Hit EventSystem::Raycast(Vector2 screen) const {
  Hit best;
  Vector2 output = Screen::size();
  Canvas* mapped = nullptr;
  Vector2 p;
  UiTree::Walk(
      host_,
      [&](const UiNode& n) {
        if (n.canvas != mapped) {
          mapped = n.canvas;
          p = n.canvas->MappingFor(output).ToCanvas(screen);
        }
        if (!n.blocksRaycasts) return true;  // a group below may ignore this one
        if (n.clipped && !n.clip.Contains(p)) return true;
        if (!n.rect.Contains(p)) return true;
        for (const auto& c : n.object->components()) {
          auto* g = dynamic_cast<Graphic*>(c.get());
          if (g && !g->IsDestroyed() && g->enabled() && g->raycastTarget()) best = {n.object, g};
        }
        return true;
      },
      [](const UiNode&) {});
  return best;
}

void EventSystem::HandleDown(Vector2 p) {
  if (pressed_) HandleUp(lastPosition_);  // a second press without a release: end the first
  Input::State().pointer = p;
  pressed_ = true;
  dragging_ = false;
  pressPosition_ = lastPosition_ = p;
  UpdateTouchCount();

  Hit hit = Raycast(p);
  pressObject_ = hit.object;
  Component* down = FindHandler<IPointerDownHandler>(hit.object);
  Component* click = FindHandler<IPointerClickHandler>(hit.object);
  pressHandler_ = down ? down : click;
  clickHandler_ = click;
  dragHandler_ = nullptr;
  eligibleForClick_ = click != nullptr;

  PointerEventData e{p, p, {}, {}, hit.object, false};
  Send<IPointerDownHandler>(down, "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
}

void EventSystem::HandleMove(Vector2 p) {
  Input::State().pointer = p;
  Vector2 delta = p - lastPosition_;
  lastPosition_ = p;
  if (!pressed_) return;
  if (!dragging_) {
    Vector2 moved = p - pressPosition_;
    if (std::hypot(moved.x, moved.y) < dragThreshold_) return;
    dragging_ = true;
    for (GameObject* o = pressObject_.Get(); o && !dragHandler_; o = o->parent()) {
      for (const auto& c : o->components()) {
        auto* d = dynamic_cast<IDragHandler*>(c.get());
        if (d && Live(c.get()) && d->AcceptsDrag(moved)) {
          dragHandler_ = c.get();
          break;
        }
      }
    }
    Component* drag = dragHandler_.Get();
    if (!drag) return;
    PointerEventData begin{p, pressPosition_, moved, {}, nullptr, true};
    Send<IDragHandler>(drag, "OnBeginDrag", [&](IDragHandler& h) { h.OnBeginDrag(begin); });
    // Another object took the gesture: the press is over for the one that had it.
    if (Component* press = pressHandler_.Get(); press && press != drag) {
      PointerEventData up{p, pressPosition_, {}, {}, nullptr, true};
      Send<IPointerUpHandler>(press, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(up); });
      pressHandler_ = nullptr;
      eligibleForClick_ = false;
    } else if (drag != clickHandler_.Get()) {
      eligibleForClick_ = false;
    }
  }
  if (Component* drag = dragHandler_.Get()) {
    PointerEventData e{p, pressPosition_, delta, {}, nullptr, true};
    Send<IDragHandler>(drag, "OnDrag", [&](IDragHandler& h) { h.OnDrag(e); });
  }
}

void EventSystem::HandleUp(Vector2 p) {
  if (!pressed_) return;
  Input::State().pointer = p;
  if (!(p == lastPosition_)) HandleMove(p);
  Hit hit = Raycast(p);
  PointerEventData e{p, pressPosition_, {}, {}, hit.object, dragging_};
  if (Component* press = pressHandler_.Get())
    Send<IPointerUpHandler>(press, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
  if (eligibleForClick_) {
    Component* click = clickHandler_.Get();
    if (click && FindHandler<IPointerClickHandler>(hit.object) == click)
      Send<IPointerClickHandler>(click, "OnPointerClick", [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
  }
  if (Component* drag = dragHandler_.Get()) Send<IDragHandler>(drag, "OnEndDrag", [&](IDragHandler& h) { h.OnEndDrag(e); });
  pressed_ = false;
  dragging_ = false;
  eligibleForClick_ = false;
  pressObject_ = nullptr;
  pressHandler_ = nullptr;
  clickHandler_ = nullptr;
  dragHandler_ = nullptr;
  UpdateTouchCount();  // only now: the releasing finger counts while its click is handled
}

void EventSystem::HandleWheel(Vector2 delta) {
  Hit hit = Raycast(Input::State().pointer);
  PointerEventData e{Input::State().pointer, Input::State().pointer, {}, delta, hit.object, false};
  Send<IScrollHandler>(FindHandler<IScrollHandler>(hit.object), "OnScroll", [&](IScrollHandler& h) { h.OnScroll(e); });
}

EventSystem::TapCheck EventSystem::CheckTap(GameObject* object) const {
  TapCheck t;
  if (!object || object->IsDestroyed()) {
    t.message = "the object has been destroyed";
    return t;
  }
  std::string path = object->Path();
  if (!object->activeInHierarchy()) {
    const GameObject* off = object;
    for (const GameObject* o = object; o; o = o->parent())
      if (!o->activeSelf()) off = o;
    t.message = off == object ? fmt::format("'{}' is inactive", path)
                              : fmt::format("'{}' is inactive (its ancestor '{}' is inactive)", path, off->Path());
    return t;
  }
  if (!RectTransform::RootCanvasOf(object)) {
    t.message = fmt::format("'{}' is not under a Canvas", path);
    return t;
  }
  LayoutRebuilder::FlushPending();
  Rect r = RectTransform::ScreenRectOf(object);
  t.point = r.Center();
  if (r.width <= 0 || r.height <= 0) {
    t.message = fmt::format("'{}' has an empty rectangle", path);
    return t;
  }
  return CheckTapAt(object, t.point);
}

EventSystem::TapCheck EventSystem::CheckTapAt(GameObject* object, Vector2 point) const {
  TapCheck t;
  t.point = point;
  if (!object || object->IsDestroyed() || !object->activeInHierarchy()) return CheckTap(object);
  std::string path = object->Path();
  Vector2 screen = Screen::size();
  if (t.point.x < 0 || t.point.y < 0 || t.point.x >= screen.x || t.point.y >= screen.y) {
    t.message = fmt::format("the centre of '{}' {} is off the screen", path, Point(t.point));
    return t;
  }
  Hit hit = Raycast(t.point);
  t.hit = hit.object;
  if (!hit.object) {
    t.message = fmt::format(
        "nothing receives a tap at the centre of '{}' {} (clipped away, below a group that lets taps through, "
        "or without a raycast target)",
        path, Point(t.point));
    return t;
  }
  if (hit.object->IsWithin(object)) {
    t.ok = true;
    return t;
  }
  // The hit is an ancestor (a label inside its button): fine if the tap reaches the same handler.
  if (object->IsWithin(hit.object) &&
      FindHandler<IPointerClickHandler>(object) == FindHandler<IPointerClickHandler>(hit.object)) {
    t.ok = true;
    return t;
  }
  t.message = fmt::format("'{}' is covered by '{}' at {}", path, hit.object->Path(), Point(t.point));
  return t;
}

EventSystem::TapCheck EventSystem::TapNow(GameObject* object) {
  TapCheck t = CheckTap(object);
  if (!t.ok) return t;
  HandleDown(t.point);
  HandleUp(t.point);
  return t;
}

EventSystem::TapCheck EventSystem::TapNowAt(GameObject* object, Vector2 point) {
  TapCheck t = CheckTapAt(object, point);
  if (!t.ok) return t;
  HandleDown(t.point);
  HandleUp(t.point);
  return t;
}

EventSystem::TapCheck EventSystem::TapObject(GameObject* object) {
  TapCheck t = CheckTap(object);
  if (!t.ok) return t;
  PointerDown(t.point);
  PointerUp(t.point);
  return t;
}

}  // namespace Engine
