// A scroll view: a content rectangle moved inside a viewport by dragging (with inertia) and by
// the mouse wheel, its descendants clipped to the viewport. Normalized positions run from 0 to
// 1; vertically 1 is the top of the content, 0 its bottom. Bound scrollbars follow the content
// (value and handle size) and move it when they are operated.
//
// The viewport is the scroll view's own rectangle unless one is authored. Content smaller than
// the viewport stays at the top. Movement is clamped to the content unless movementType is
// Unrestricted. Main thread only.
//
//   policyScrollRect->SetVerticalNormalizedPosition(1);   // back to the top
#pragma once

#include "platform/host/Event.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/widgets/PointerEvents.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Scrollbar.h"

namespace Engine {

enum class ScrollMovement { Unrestricted, Clamped };
template <>
struct EnumNames<ScrollMovement> {
  static constexpr std::pair<const char*, ScrollMovement> values[] = {{"Unrestricted", ScrollMovement::Unrestricted},
                                                                      {"Clamped", ScrollMovement::Clamped}};
};

class ScrollRect : public Behaviour, public IDragHandler, public IScrollHandler {
 public:
  static void Describe(FieldBuilder<ScrollRect>& f) {
    f.Field("content", &ScrollRect::content_)
        .Field("viewport", &ScrollRect::viewport_)
        .Field("horizontal", &ScrollRect::horizontal_)
        .Field("vertical", &ScrollRect::vertical_)
        .Field("movementType", &ScrollRect::movementType_)
        .Field("inertia", &ScrollRect::inertia_)
        .Field("decelerationRate", &ScrollRect::decelerationRate_)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity_)
        .Field("verticalScrollbar", &ScrollRect::verticalScrollbar_)
        .Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar_);
  }

  // Raised with the normalized position whenever the content moves.
  Event<Vector2> onValueChanged;

  RectTransform* content() const { return content_.Get(); }
  void SetContent(RectTransform* content);
  RectTransform* viewport() const;
  void SetViewport(RectTransform* viewport);
  Scrollbar* verticalScrollbar() const { return verticalScrollbar_.Get(); }
  void SetVerticalScrollbar(Scrollbar* bar);
  Scrollbar* horizontalScrollbar() const { return horizontalScrollbar_.Get(); }
  void SetHorizontalScrollbar(Scrollbar* bar);

  bool vertical() const { return vertical_; }
  bool horizontal() const { return horizontal_; }
  void SetAxes(bool horizontal, bool vertical) { horizontal_ = horizontal, vertical_ = vertical; }
  ScrollMovement movementType() const { return movementType_; }
  void SetMovementType(ScrollMovement m) { movementType_ = m; }
  bool inertia() const { return inertia_; }
  void SetInertia(bool on) { inertia_ = on; }
  // Reference pixels the content moves per wheel notch.
  float scrollSensitivity() const { return scrollSensitivity_; }
  void SetScrollSensitivity(float s) { scrollSensitivity_ = s; }

  Vector2 normalizedPosition();
  void SetNormalizedPosition(Vector2 p);
  float verticalNormalizedPosition();
  void SetVerticalNormalizedPosition(float value);
  float horizontalNormalizedPosition();
  void SetHorizontalNormalizedPosition(float value);

  // Reference pixels per second of the content's inertial movement.
  Vector2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = {}; }
  bool IsDragging() const { return dragging_; }

  // Keyboard scrolling, vertical, clamped to the content and without inertia. ScrollByViews
  // moves by that many view heights (positive: towards the end); Reveal moves the least distance
  // that shows the canvas-space rectangle (its top when it is taller than the view).
  void ScrollByViews(float views);
  void Reveal(const Rect& canvasRect);
  // The view's rectangle in canvas space.
  Rect ViewRect() const;

  bool AcceptsDrag(Vector2 delta) const override;
  void OnBeginDrag(const PointerEventData& event) override;
  void OnDrag(const PointerEventData& event) override;
  void OnEndDrag(const PointerEventData& event) override;
  void OnScroll(const PointerEventData& event) override;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnFrame() override;

 private:
  struct Bounds {
    Rect view, content;
    bool valid = false;
  };
  Bounds ComputeBounds() const;
  float NormalizedOnAxis(const Bounds& b, int axis) const;
  void SetNormalizedOnAxis(float value, int axis);
  // How far the content must move (canvas units) to stay inside the view after moving by delta.
  Vector2 ClampOffset(const Bounds& b, Vector2 delta) const;
  void MoveContentTo(Vector2 anchored);
  void MoveContentBy(float dy);
  void SyncScrollbars();
  void BindScrollbars();
  void UnbindScrollbars();
  void ApplyClip(bool on);

  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  bool horizontal_ = false;
  bool vertical_ = true;
  ScrollMovement movementType_ = ScrollMovement::Clamped;
  bool inertia_ = true;
  float decelerationRate_ = 0.135f;
  float scrollSensitivity_ = 120;
  Ref<Scrollbar> verticalScrollbar_;
  Ref<Scrollbar> horizontalScrollbar_;

  Ref<Scrollbar> boundVertical_, boundHorizontal_;
  Ref<RectTransform> clipped_;
  bool dragging_ = false;
  Vector2 dragStartPointer_;  // canvas units
  Vector2 dragStartContent_;
  Vector2 velocity_;
  Vector2 lastContentPosition_;
  std::uint64_t seenGeneration_ = 0;
  Vector2 lastNormalized_{-1, -1};
  float lastViewHeight_ = -1;  // the view's height when the scrollbars were last synced
  bool updatingScrollbars_ = false;
};

}  // namespace Engine
