// The layout rectangle of a UI object: anchors in its parent, pivot, size and position.
//
// Coordinates are y-up, in reference pixels of the root Canvas (portrait 1080 x 1920 unless the
// canvas says otherwise), origin at the canvas's lower-left corner; the Canvas maps them to the
// screen (Input::pointerPosition and Screen::safeArea are screen pixels, y-up too).
//
// The model is the usual anchored one: the anchors are fractions of the parent's rectangle;
// the rectangle's size is the anchors' span plus sizeDelta; its pivot (a fraction of its own size)
// sits at anchoredPosition from the point the pivot picks between the anchors. localPosition is
// the pivot relative to the parent's pivot: what position tweens move.
//
// A new RectTransform fills its parent (anchors 0..1, sizeDelta 0, pivot at the centre), and an
// object without one behaves as if it had such a default one. Main thread only.
//
//   auto* rt = RectTransform::Of(panel);           // adds a default one when missing
//   rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
//   rt->SetSizeDelta({600, 200});
//   rt->SetLocalPosition({0, -400, 0});
//   Rect onScreen = rt->ScreenRect();
#pragma once

#include <cstdint>

#include "platform/host/Component.h"
#include "platform/host/PerHost.h"
#include "platform/host/Math.h"
#include "platform/scene/TypeRegistry.h"

namespace Engine {

class Canvas;

enum class RectAxis { Horizontal = 0, Vertical = 1 };
enum class RectEdge { Left, Right, Bottom, Top };

// Where an object is: its rectangle in canvas space, its root canvas (null when none) and the
// canvas's mapping to an output of a given size.
struct CanvasMapping {
  float scale = 1;
  Vector2 offset;  // output pixels of the canvas's lower-left corner (letterbox bars)
  Vector2 ToOutput(Vector2 canvasPoint) const { return offset + canvasPoint * scale; }
  Vector2 ToCanvas(Vector2 outputPoint) const { return (outputPoint - offset) * (1 / scale); }
  Rect ToOutput(const Rect& r) const { return {offset.x + r.x * scale, offset.y + r.y * scale, r.width * scale, r.height * scale}; }
};

class RectTransform : public Component {
 public:
  static void Describe(FieldBuilder<RectTransform>& f);

  // The object's RectTransform, added (filling the parent) when it has none.
  static RectTransform* Of(GameObject* object);

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 sizeDelta() const { return sizeDelta_; }
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetAnchors(Vector2 min, Vector2 max);
  void SetPivot(Vector2 v);
  void SetSizeDelta(Vector2 v);
  void SetAnchoredPosition(Vector2 v);
  // The edges relative to the anchors (lower-left and upper-right corners).
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetOffsets(Vector2 offsetMin, Vector2 offsetMax);

  // The pivot relative to the parent's pivot; z is carried along and not used for layout.
  Vector3 localPosition() const;
  void SetLocalPosition(Vector3 position);

  // Sets the size along one axis, anchors unchanged (sizeDelta absorbs the difference).
  void SetSizeWithCurrentAnchors(RectAxis axis, float size);
  // Anchors the rectangle to one edge of its parent and places it `inset` from that edge with
  // the given size along that axis: what layout groups do.
  void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);

  // The rectangle relative to its own pivot (x, y negative for a centred pivot).
  Rect rect() const;
  // The rectangle in its root canvas's space, and in screen pixels (Screen::width x height).
  Rect CanvasRect() const;
  Rect ScreenRect() const;

  // The same for any object, with or without a RectTransform.
  static Rect CanvasRectOf(const GameObject* object);
  static Rect ScreenRectOf(const GameObject* object);
  // The top-most Canvas above the object (itself included), or null.
  static Canvas* RootCanvasOf(const GameObject* object);
  // The mapping of the object's root canvas to an output of this size (to the screen by default).
  static CanvasMapping MappingOf(const GameObject* object);
  static CanvasMapping MappingOf(const GameObject* object, Vector2 outputSize);

  // The rectangle a child gets in a parent rectangle; a null transform fills the parent.
  static Rect ChildRect(const RectTransform* transform, const Rect& parent);

  // Counts every change of any RectTransform of the current host, so widgets can tell cheaply
  // that layout moved.
  static std::uint64_t Generation() { return generation_.ValueOr(0); }

  // Descendants are drawn and hit only inside this rectangle while any request is held
  // (scroll views, pagers and RectMask ask for it).
  void AddClipRequest() { ++clipRequests_; }
  void RemoveClipRequest() { if (clipRequests_ > 0) --clipRequests_; }
  bool ClipsChildren() const { return clipRequests_ > 0; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Changed(bool sizeChanged);
  // The anchor reference point minus the parent's pivot point, in canvas units.
  Vector2 AnchorOffsetInParent() const;

  Vector2 anchorMin_{0, 0};
  Vector2 anchorMax_{1, 1};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{0, 0};
  Vector2 anchoredPosition_{0, 0};
  float z_ = 0;
  int clipRequests_ = 0;

  // The last local position set, returned as it was while nothing it depends on has moved, so a
  // tween that ends on a value reads back exactly that value.
  mutable bool pinned_ = false;
  Vector3 pinnedLocal_;
  Vector2 pinnedAnchored_;
  Vector2 pinnedOffset_;

  static inline PerHost<std::uint64_t> generation_;
};

// A scene field naming a RectTransform accepts any object: one without a RectTransform gets a
// default one, as every UI object behaves as if it had one.
template <>
struct FieldTraits<Ref<RectTransform>> {
  static void Read(const Json& v, Ref<RectTransform>& f, BindContext& ctx);
};

}  // namespace Engine
