#include "platform/widgets/Scrollbar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/host/GameObject.h"

namespace Engine {

float Scrollbar::Clamp(float v) const {
  v = std::clamp(v, 0.f, 1.f);
  if (numberOfSteps_ > 1) v = std::round(v * (numberOfSteps_ - 1)) / static_cast<float>(numberOfSteps_ - 1);
  return v;
}

void Scrollbar::Set(float v, bool notify) {
  v = Clamp(v);
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(v);
}

void Scrollbar::SetValue(float v) { Set(v, true); }
void Scrollbar::SetValueWithoutNotify(float v) { Set(v, false); }

void Scrollbar::SetSize(float s) {
  s = std::clamp(s, 0.f, 1.f);
  if (s == size_) return;
  size_ = s;
  UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int n) {
  numberOfSteps_ = std::max(0, n);
  Set(value_, true);
}

void Scrollbar::SetDirection(TrackDirection d) {
  direction_ = d;
  UpdateVisuals();
}

void Scrollbar::SetHandleRect(RectTransform* rect) {
  handleRect_ = rect;
  UpdateVisuals();
}

void Scrollbar::OnEnable() {
  Selectable::OnEnable();
  value_ = Clamp(value_);
  size_ = std::clamp(size_, 0.f, 1.f);
  UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
  RectTransform* handle = handleRect_.Get();
  if (!handle) return;
  int axis = Vertical() ? 1 : 0;
  float movement = value_ * (1 - size_);
  Vector2 amin{0, 0}, amax{1, 1};
  float lo = Reversed() ? 1 - movement - size_ : movement;
  (axis ? amin.y : amin.x) = lo;
  (axis ? amax.y : amax.x) = lo + size_;
  handle->SetAnchors(amin, amax);
}

float Scrollbar::ValueAt(Vector2 screenPoint, float grabOffset) const {
  RectTransform* handle = handleRect_.Get();
  const GameObject* track = handle && handle->gameObject()->parent() ? handle->gameObject()->parent() : gameObject();
  Rect r = RectTransform::CanvasRectOf(track);
  Vector2 p = RectTransform::MappingOf(gameObject()).ToCanvas(screenPoint);
  bool vertical = Vertical();
  float length = vertical ? r.height : r.width;
  float start = vertical ? r.y : r.x;
  float at = vertical ? p.y : p.x;
  float handleLength = size_ * length;
  float room = length - handleLength;
  if (room <= 0) return value_;
  float v = (at - grabOffset - start - handleLength / 2) / room;
  return Reversed() ? 1 - v : v;
}

void Scrollbar::OnPointerDown(const PointerEventData& event) {
  Selectable::OnPointerDown(event);
  if (!IsInteractable()) return;
  grabOffset_ = 0;
  RectTransform* handle = handleRect_.Get();
  if (handle) {
    Rect h = handle->CanvasRect();
    Vector2 p = RectTransform::MappingOf(gameObject()).ToCanvas(event.position);
    if (h.Contains(p)) {
      grabOffset_ = Vertical() ? p.y - (h.y + h.height / 2) : p.x - (h.x + h.width / 2);
      return;
    }
  }
  Set(ValueAt(event.position, 0), true);
}

bool Scrollbar::AcceptsDrag(Vector2 d) const { return Vertical() ? std::abs(d.y) >= std::abs(d.x) : std::abs(d.x) >= std::abs(d.y); }

void Scrollbar::OnDrag(const PointerEventData& event) {
  if (IsInteractable()) Set(ValueAt(event.position, grabOffset_), true);
}

}  // namespace Engine
