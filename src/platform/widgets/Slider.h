// A value between a minimum and a maximum, shown by a fill rectangle (and an optional handle)
// and set by pressing or dragging along it. Setting the value raises onValueChanged when it
// changes. The fill rectangle's anchors follow the value; when the fill carries an Image of type
// Filled, its fill amount does instead. Main thread only.
//
//   progressBar->SetValue(currentTime / targetTime);
#pragma once

#include "platform/host/Event.h"
#include "platform/widgets/Selectable.h"
#include "platform/widgets/TrackDirection.h"

namespace Engine {

class Slider : public Selectable, public IDragHandler {
 public:
  static void Describe(FieldBuilder<Slider>& f) {
    f.Inherit<Selectable>()
        .Field("fillRect", &Slider::fillRect_)
        .Field("handleRect", &Slider::handleRect_)
        .Field("direction", &Slider::direction_)
        .Field("minValue", &Slider::minValue_)
        .Field("maxValue", &Slider::maxValue_)
        .Field("wholeNumbers", &Slider::wholeNumbers_)
        .Field("value", &Slider::value_);
  }

  Event<float> onValueChanged;

  float value() const { return value_; }
  // Clamped to [min, max] (and rounded with wholeNumbers).
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float n);
  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  void SetRange(float min, float max);
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool on);
  TrackDirection direction() const { return direction_; }
  void SetDirection(TrackDirection d);
  RectTransform* fillRect() const { return fillRect_.Get(); }
  void SetFillRect(RectTransform* rect);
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
  void SetFromPointer(Vector2 screenPoint);
  bool Vertical() const { return direction_ == TrackDirection::BottomToTop || direction_ == TrackDirection::TopToBottom; }
  bool Reversed() const { return direction_ == TrackDirection::RightToLeft || direction_ == TrackDirection::TopToBottom; }

  Ref<RectTransform> fillRect_;
  Ref<RectTransform> handleRect_;
  TrackDirection direction_ = TrackDirection::LeftToRight;
  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
};

}  // namespace Engine
