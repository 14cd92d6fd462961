#include "platform/widgets/Slider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/host/GameObject.h"
#include "platform/widgets/Image.h"

namespace Engine {

float Slider::Clamp(float v) const {
  float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers_) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  v = Clamp(v);
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(v);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
  if (maxValue_ == minValue_) return 0;
  return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float n) { SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(n, 0.f, 1.f)); }

void Slider::SetRange(float min, float max) {
  minValue_ = min;
  maxValue_ = max;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool on) {
  wholeNumbers_ = on;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* rect) {
  fillRect_ = rect;
  UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
  handleRect_ = rect;
  UpdateVisuals();
}

void Slider::SetDirection(TrackDirection d) {
  direction_ = d;
  UpdateVisuals();
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  value_ = Clamp(value_);
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  int axis = Vertical() ? 1 : 0;
  if (RectTransform* fill = fillRect_.Get()) {
    Image* image = fill->gameObject()->GetComponent<Image>();
    Vector2 amin{0, 0}, amax{1, 1};
    if (image && image->type() == ImageType::Filled) {
      image->SetFillAmount(n);
    } else if (Reversed()) {
      (axis ? amin.y : amin.x) = 1 - n;
    } else {
      (axis ? amax.y : amax.x) = n;
    }
    fill->SetAnchors(amin, amax);
  }
  if (RectTransform* handle = handleRect_.Get()) {
    Vector2 amin{0, 0}, amax{1, 1};
    float at = Reversed() ? 1 - n : n;
    (axis ? amin.y : amin.x) = at;
    (axis ? amax.y : amax.x) = at;
    handle->SetAnchors(amin, amax);
  }
}

void Slider::SetFromPointer(Vector2 screenPoint) {
  const GameObject* area = gameObject();
  if (RectTransform* h = handleRect_.Get(); h && h->gameObject()->parent()) area = h->gameObject()->parent();
  else if (RectTransform* f = fillRect_.Get(); f && f->gameObject()->parent()) area = f->gameObject()->parent();
  Rect r = RectTransform::CanvasRectOf(area);
  Vector2 p = RectTransform::MappingOf(gameObject()).ToCanvas(screenPoint);
  float t = Vertical() ? (r.height > 0 ? (p.y - r.y) / r.height : 0) : (r.width > 0 ? (p.x - r.x) / r.width : 0);
  if (Reversed()) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& event) {
  Selectable::OnPointerDown(event);
  if (IsInteractable()) SetFromPointer(event.position);
}

bool Slider::AcceptsDrag(Vector2 d) const { return Vertical() ? std::abs(d.y) >= std::abs(d.x) : std::abs(d.x) >= std::abs(d.y); }

void Slider::OnDrag(const PointerEventData& event) {
  if (IsInteractable()) SetFromPointer(event.position);
}

}  // namespace Engine
