// A scroll position from 0 to 1 with a handle whose length shows the visible part (size, 0..1).
// Dragging the handle, or pressing the track (the handle jumps there), changes the value;
// setting it raises onValueChanged when it changes. A ScrollRect binds to one both ways.
// The default direction is BottomToTop: value 1 puts the handle at the top, as a vertical scroll
// view's normalized position 1 is its top. Main thread only.
#pragma once

#include "platform/host/Event.h"
#include "platform/widgets/Selectable.h"
#include "platform/widgets/TrackDirection.h"

namespace Engine {

class Scrollbar : public Selectable, public IDragHandler {
 public:
  static void Describe(FieldBuilder<Scrollbar>& f) {
    f.Inherit<Selectable>()
        .Field("handleRect", &Scrollbar::handleRect_)
        .Field("direction", &Scrollbar::direction_)
        .Field("value", &Scrollbar::value_)
        .Field("size", &Scrollbar::size_)
        .Field("numberOfSteps", &Scrollbar::numberOfSteps_);
  }

  Event<float> onValueChanged;

  float value() const { return value_; }
  // Clamped to 0..1 (and to the steps when numberOfSteps > 1).
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float size() const { return size_; }
  void SetSize(float s);
  int numberOfSteps() const { return numberOfSteps_; }
  void SetNumberOfSteps(int n);
  TrackDirection direction() const { return direction_; }
  void SetDirection(TrackDirection d);
  RectTransform* handleRect() const { return handleRect_.Get(); }
  void SetHandleRect(RectTransform* rect);

  void OnPointerDown(const PointerEventData& event) override;
  bool AcceptsDrag(Vector2 delta) const override;
  void OnDrag(const PointerEventData& event) override;

 protected:
  void OnEnable() override;

 private:
  float Clamp(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  // The value that puts the handle's centre (plus the grab offset) under a screen point.
  float ValueAt(Vector2 screenPoint, float grabOffset) const;
  bool Vertical() const { return direction_ == TrackDirection::BottomToTop || direction_ == TrackDirection::TopToBottom; }
  bool Reversed() const { return direction_ == TrackDirection::RightToLeft || direction_ == TrackDirection::TopToBottom; }

  Ref<RectTransform> handleRect_;
  TrackDirection direction_ = TrackDirection::BottomToTop;
  float value_ = 0;
  float size_ = 0.2f;
  int numberOfSteps_ = 0;
  float grabOffset_ = 0;  // canvas units from the handle's centre to where it was grabbed
};

}  // namespace Engine
