#include "platform/widgets/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/host/GameObject.h"
#include "platform/host/Host.h"
#include "platform/widgets/Layout.h"

namespace Engine {
namespace {
constexpr float kEpsilon = 0.001f;
float& Axis(Vector2& v, int axis) { return axis ? v.y : v.x; }
float AxisOf(const Vector2& v, int axis) { return axis ? v.y : v.x; }
float Min(const Rect& r, int axis) { return axis ? r.y : r.x; }
float Max(const Rect& r, int axis) { return axis ? r.yMax() : r.xMax(); }
float Size(const Rect& r, int axis) { return axis ? r.height : r.width; }
}  // namespace

RectTransform* ScrollRect::viewport() const {
  if (RectTransform* v = viewport_.Get()) return v;
  return gameObject() ? RectTransform::Of(gameObject()) : nullptr;
}

void ScrollRect::SetContent(RectTransform* content) {
  content_ = content;
  if (isActiveAndEnabled()) SyncScrollbars();
}

void ScrollRect::SetViewport(RectTransform* viewport) {
  bool on = clipped_.Get() != nullptr;
  if (on) ApplyClip(false);
  viewport_ = viewport;
  if (on) ApplyClip(true);
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* bar) {
  UnbindScrollbars();
  verticalScrollbar_ = bar;
  if (IsCreated()) BindScrollbars();
  if (isActiveAndEnabled()) SyncScrollbars();
}

void ScrollRect::SetHorizontalScrollbar(Scrollbar* bar) {
  UnbindScrollbars();
  horizontalScrollbar_ = bar;
  if (IsCreated()) BindScrollbars();
  if (isActiveAndEnabled()) SyncScrollbars();
}

// Scrollbars stay bound while the scroll view exists, enabled or not: a page that resets its
// scrollbar as it is shown may do so before the scroll view's own enable hook has run.
void ScrollRect::OnCreate() { BindScrollbars(); }

void ScrollRect::OnEnable() {
  ApplyClip(true);
  if (RectTransform* c = content_.Get()) lastContentPosition_ = c->anchoredPosition();
  SyncScrollbars();
}

void ScrollRect::OnDisable() {
  ApplyClip(false);
  dragging_ = false;
  velocity_ = {};
}

void ScrollRect::OnDestroy() { UnbindScrollbars(); }

void ScrollRect::ApplyClip(bool on) {
  if (on) {
    if (clipped_) return;
    if (RectTransform* v = viewport()) {
      v->AddClipRequest();
      clipped_ = v;
    }
  } else if (RectTransform* v = clipped_.Get()) {
    v->RemoveClipRequest();
    clipped_ = nullptr;
  } else {
    clipped_ = nullptr;
  }
}

void ScrollRect::BindScrollbars() {
  auto bind = [this](const Ref<Scrollbar>& bar, Ref<Scrollbar>& bound, int axis) {
    Scrollbar* b = bar.Get();
    if (!b || bound.Get() == b) return;
    b->onValueChanged.AddListener(this, [this, axis](float v) {
      if (!updatingScrollbars_) SetNormalizedOnAxis(v, axis);
    });
    bound = b;
  };
  bind(verticalScrollbar_, boundVertical_, 1);
  bind(horizontalScrollbar_, boundHorizontal_, 0);
}

void ScrollRect::UnbindScrollbars() {
  if (Scrollbar* b = boundVertical_.Get()) b->onValueChanged.RemoveListener(this);
  if (Scrollbar* b = boundHorizontal_.Get()) b->onValueChanged.RemoveListener(this);
  boundVertical_ = nullptr;
  boundHorizontal_ = nullptr;
}

ScrollRect::Bounds ScrollRect::ComputeBounds() const {
  Bounds b;
  RectTransform* c = content_.Get();
  RectTransform* v = viewport();
  if (!c || !v) return b;
  if (!LayoutRebuilder::IsRebuilding()) LayoutRebuilder::FlushPending();
  b.view = v->CanvasRect();
  b.content = c->CanvasRect();
  // Content smaller than the view is treated as view-sized, hanging from its top-left corner.
  if (b.content.height < b.view.height) {
    b.content.y = b.content.yMax() - b.view.height;
    b.content.height = b.view.height;
  }
  if (b.content.width < b.view.width) b.content.width = b.view.width;
  b.valid = true;
  return b;
}

float ScrollRect::NormalizedOnAxis(const Bounds& b, int axis) const {
  if (!b.valid) return axis ? 1.f : 0.f;
  float hidden = Size(b.content, axis) - Size(b.view, axis);
  if (hidden <= kEpsilon) return axis ? 1.f : 0.f;  // all of it shows: at its start
  return (Min(b.view, axis) - Min(b.content, axis)) / hidden;
}

Vector2 ScrollRect::normalizedPosition() {
  Bounds b = ComputeBounds();
  return {NormalizedOnAxis(b, 0), NormalizedOnAxis(b, 1)};
}
float ScrollRect::verticalNormalizedPosition() { return NormalizedOnAxis(ComputeBounds(), 1); }
float ScrollRect::horizontalNormalizedPosition() { return NormalizedOnAxis(ComputeBounds(), 0); }
void ScrollRect::SetNormalizedPosition(Vector2 p) {
  SetNormalizedOnAxis(p.x, 0);
  SetNormalizedOnAxis(p.y, 1);
}
void ScrollRect::SetVerticalNormalizedPosition(float value) { SetNormalizedOnAxis(value, 1); }
void ScrollRect::SetHorizontalNormalizedPosition(float value) { SetNormalizedOnAxis(value, 0); }

void ScrollRect::SetNormalizedOnAxis(float value, int axis) {
  Bounds b = ComputeBounds();
  if (!b.valid) return;
  float hidden = Size(b.content, axis) - Size(b.view, axis);
  float desiredMin = Min(b.view, axis) - value * hidden;
  float delta = desiredMin - Min(b.content, axis);
  velocity_ = {};
  if (std::abs(delta) <= kEpsilon) {
    SyncScrollbars();
    return;
  }
  Vector2 p = content_->anchoredPosition();
  Axis(p, axis) += delta;
  MoveContentTo(p);
}

Vector2 ScrollRect::ClampOffset(const Bounds& b, Vector2 delta) const {
  Vector2 offset;
  if (movementType_ == ScrollMovement::Unrestricted || !b.valid) return offset;
  for (int axis = 0; axis < 2; ++axis) {
    if (!(axis ? vertical_ : horizontal_)) continue;
    float min = Min(b.content, axis) + AxisOf(delta, axis);
    float max = Max(b.content, axis) + AxisOf(delta, axis);
    float maxOffset = Max(b.view, axis) - max;
    float minOffset = Min(b.view, axis) - min;
    if (axis == 1) {
      // Vertically the top edge wins: content may not sink below the view's top.
      if (maxOffset > kEpsilon) Axis(offset, axis) = maxOffset;
      else if (minOffset < -kEpsilon) Axis(offset, axis) = minOffset;
    } else {
      if (minOffset < -kEpsilon) Axis(offset, axis) = minOffset;
      else if (maxOffset > kEpsilon) Axis(offset, axis) = maxOffset;
    }
  }
  return offset;
}

void ScrollRect::MoveContentTo(Vector2 anchored) {
  RectTransform* c = content_.Get();
  if (!c) return;
  c->SetAnchoredPosition(anchored);
  SyncScrollbars();
}

void ScrollRect::SyncScrollbars() {
  Bounds b = ComputeBounds();
  if (!b.valid) return;
  // The view itself changed size (a panel below it came or went): a list that was scrolled to its
  // end stays at its end, and one that now shows past its end is pulled back. Both moves sync again.
  if (lastViewHeight_ >= 0 && std::abs(b.view.height - lastViewHeight_) > kEpsilon) {
    lastViewHeight_ = b.view.height;
    if (!dragging_ && vertical_ && movementType_ != ScrollMovement::Unrestricted) {
      if (lastNormalized_.y >= 0 && lastNormalized_.y <= kEpsilon) {
        SetNormalizedOnAxis(0, 1);
        return;
      }
      Vector2 offset = ClampOffset(b, {});
      if (offset.y != 0) {
        MoveContentTo(content_->anchoredPosition() + Vector2{0, offset.y});
        return;
      }
    }
  }
  Vector2 normalized{NormalizedOnAxis(b, 0), NormalizedOnAxis(b, 1)};
  updatingScrollbars_ = true;
  if (Scrollbar* bar = verticalScrollbar_.Get()) {
    bar->SetSize(b.content.height > 0 ? std::clamp(b.view.height / b.content.height, 0.f, 1.f) : 1.f);
    bar->SetValue(normalized.y);
  }
  if (Scrollbar* bar = horizontalScrollbar_.Get()) {
    bar->SetSize(b.content.width > 0 ? std::clamp(b.view.width / b.content.width, 0.f, 1.f) : 1.f);
    bar->SetValue(normalized.x);
  }
  updatingScrollbars_ = false;
  seenGeneration_ = RectTransform::Generation();
  lastViewHeight_ = b.view.height;
  if (!(normalized == lastNormalized_)) {
    bool first = lastNormalized_.x < 0;
    lastNormalized_ = normalized;
    if (!first) onValueChanged.Invoke(normalized);
  }
}

Rect ScrollRect::ViewRect() const {
  RectTransform* v = viewport();
  return v ? v->CanvasRect() : Rect{};
}

void ScrollRect::MoveContentBy(float dy) {
  RectTransform* c = content_.Get();
  if (!c || !vertical_) return;
  velocity_ = {};
  Vector2 delta{0, dy};
  Bounds b = ComputeBounds();
  MoveContentTo(c->anchoredPosition() + delta + ClampOffset(b, delta));
}

void ScrollRect::ScrollByViews(float views) { MoveContentBy(views * ViewRect().height); }

void ScrollRect::Reveal(const Rect& r) {
  Rect view = ViewRect();
  // Content moving up (dy > 0) brings what is below the view into it.
  if (r.yMax() > view.yMax() || r.height > view.height) MoveContentBy(view.yMax() - r.yMax());
  else if (r.y < view.y) MoveContentBy(view.y - r.y);
}

bool ScrollRect::AcceptsDrag(Vector2 d) const {
  if (vertical_ && horizontal_) return true;
  if (vertical_) return std::abs(d.y) >= std::abs(d.x);
  if (horizontal_) return std::abs(d.x) >= std::abs(d.y);
  return false;
}

void ScrollRect::OnBeginDrag(const PointerEventData& event) {
  RectTransform* c = content_.Get();
  if (!c || !isActiveAndEnabled()) return;
  dragging_ = true;
  velocity_ = {};
  dragStartPointer_ = RectTransform::MappingOf(gameObject()).ToCanvas(event.pressPosition);
  dragStartContent_ = c->anchoredPosition();
  lastContentPosition_ = dragStartContent_;
}

void ScrollRect::OnDrag(const PointerEventData& event) {
  RectTransform* c = content_.Get();
  if (!dragging_ || !c) return;
  Vector2 p = RectTransform::MappingOf(gameObject()).ToCanvas(event.position);
  Vector2 target = c->anchoredPosition();
  if (horizontal_) target.x = dragStartContent_.x + (p.x - dragStartPointer_.x);
  if (vertical_) target.y = dragStartContent_.y + (p.y - dragStartPointer_.y);
  Bounds b = ComputeBounds();
  Vector2 offset = ClampOffset(b, target - c->anchoredPosition());
  MoveContentTo(target + offset);
}

void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(const PointerEventData& event) {
  RectTransform* c = content_.Get();
  if (!c || !isActiveAndEnabled()) return;
  Vector2 delta;
  if (vertical_) delta.y = -event.scrollDelta.y * scrollSensitivity_;
  if (horizontal_) delta.x = (vertical_ ? event.scrollDelta.x : event.scrollDelta.x + event.scrollDelta.y) * scrollSensitivity_;
  velocity_ = {};
  Bounds b = ComputeBounds();
  MoveContentTo(c->anchoredPosition() + delta + ClampOffset(b, delta));
}

void ScrollRect::OnFrame() {
  RectTransform* c = content_.Get();
  if (!c) return;
  float dt = Time::deltaTime();
  Vector2 position = c->anchoredPosition();
  if (dragging_) {
    if (dt > 0) {
      Vector2 now = (position - lastContentPosition_) * (1 / dt);
      float k = std::min(1.f, dt * 10);
      velocity_ = velocity_ + (now - velocity_) * k;
    }
  } else if (inertia_ && (velocity_.x != 0 || velocity_.y != 0)) {
    float decay = std::pow(decelerationRate_, dt);
    velocity_ = velocity_ * decay;
    if (std::abs(velocity_.x) < 1) velocity_.x = 0;
    if (std::abs(velocity_.y) < 1) velocity_.y = 0;
    Vector2 delta{horizontal_ ? velocity_.x * dt : 0, vertical_ ? velocity_.y * dt : 0};
    Vector2 offset = ClampOffset(ComputeBounds(), delta);
    if (offset.x != 0) velocity_.x = 0;
    if (offset.y != 0) velocity_.y = 0;
    MoveContentTo(position + delta + offset);
  } else if (!inertia_) {
    velocity_ = {};
  }
  // Something moved or resized (layout, a tween): keep the scrollbars honest.
  if (RectTransform::Generation() != seenGeneration_) SyncScrollbars();
  lastContentPosition_ = c->anchoredPosition();
}

}  // namespace Engine
