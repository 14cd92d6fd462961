// The root of a UI tree: its descendants are laid out in reference pixels (portrait 1080 x 1920
// by default), and the canvas scales that rectangle to fit the output, keeping its aspect and
// centring it (bars on the two free sides).
//
// Only the top-most Canvas of a branch is a root; a Canvas below another behaves as a plain
// rectangle. Root canvases are drawn, and hit by taps, in order of sortingOrder (higher on top),
// then in scene order. The canvas object's own RectTransform, if any, is ignored. Main thread only.
#pragma once

#include "platform/host/Component.h"
#include "platform/host/Math.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/widgets/RectTransform.h"

namespace Engine {

class Canvas : public Component {
 public:
  static constexpr Vector2 kDefaultReference{1080, 1920};

  static void Describe(FieldBuilder<Canvas>& f) {
    f.Field("referenceResolution", &Canvas::referenceResolution_).Field("sortingOrder", &Canvas::sortingOrder_);
  }

  Vector2 referenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(Vector2 size);
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }

  // The canvas rectangle in its own space: origin at the lower-left corner.
  Rect CanvasRect() const { return {0, 0, referenceResolution_.x, referenceResolution_.y}; }
  // Scale-to-fit of the reference rectangle into an output of this size.
  CanvasMapping MappingFor(Vector2 outputSize) const { return FitMapping(referenceResolution_, outputSize); }
  static CanvasMapping FitMapping(Vector2 reference, Vector2 outputSize);

  // Whether no Canvas sits above this one.
  bool IsRoot() const;

 private:
  Vector2 referenceResolution_ = kDefaultReference;
  int sortingOrder_ = 0;
};

}  // namespace Engine
