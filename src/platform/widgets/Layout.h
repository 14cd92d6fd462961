// Automatic layout: what elements ask for (ILayoutElement), what arranges them
// (ILayoutController), reading the combined wishes of an object (LayoutUtility), and the
// rebuilder that runs layout when something changed (LayoutRebuilder).
//
// A rebuild of a layout root runs four passes, as layout groups expect: horizontal input
// (children before parents), horizontal control (parents before children), then the same two
// for the vertical axis, so heights can depend on widths just set (wrapped text).
//
// Marked layouts are rebuilt in one flush before input is handled, before drawing, and at the
// Render stage of every frame; ForceRebuildLayoutImmediate does it at once. Text measures itself
// at the canvas's scale on the screen, so a flush after the screen changed size (a window
// resized) rebuilds every layout. Main thread only.
//
//   LayoutRebuilder::MarkLayoutForRebuild(text->rectTransform());   // text changed: re-stack
//   LayoutRebuilder::ForceRebuildLayoutImmediate(contentRect);      // needed now
#pragma once

#include <memory>
#include <vector>

#include "platform/host/Object.h"
#include "platform/host/PerHost.h"
#include "platform/widgets/RectTransform.h"

namespace Engine {

class Host;

// Sizes an element would like. A negative value means "no opinion"; the first element with an
// opinion at the highest layoutPriority decides (the largest value among equals).
class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  virtual float minWidth() const { return -1; }
  virtual float preferredWidth() const { return -1; }
  virtual float flexibleWidth() const { return -1; }
  virtual float minHeight() const { return -1; }
  virtual float preferredHeight() const { return -1; }
  virtual float flexibleHeight() const { return -1; }
  virtual int layoutPriority() const { return 0; }
};

// Sets sizes and positions: of its children (ILayoutGroup) or of its own rectangle
// (ILayoutSelfController).
class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};
class ILayoutGroup : public ILayoutController {};
class ILayoutSelfController : public ILayoutController {};

class LayoutUtility {
 public:
  // Combined wishes of the enabled layout elements on one object; 0 when none has an opinion.
  static float GetMinSize(const GameObject* object, RectAxis axis);
  static float GetPreferredSize(const GameObject* object, RectAxis axis);  // never below the min
  static float GetFlexibleSize(const GameObject* object, RectAxis axis);
  // Whether any enabled layout element on the object has an opinion on the preferred size.
  static bool HasPreferredSize(const GameObject* object, RectAxis axis);
};

class LayoutRebuilder {
 public:
  // Schedules the layout that this rectangle takes part in (the top-most enclosing layout
  // group, or its own controllers) for the next flush.
  static void MarkLayoutForRebuild(const GameObject* object);
  static void MarkLayoutForRebuild(const RectTransform* rect) {
    if (rect) MarkLayoutForRebuild(rect->gameObject());
  }
  // Runs the four passes over this subtree now.
  static void ForceRebuildLayoutImmediate(GameObject* root);
  static void ForceRebuildLayoutImmediate(RectTransform* rect) {
    if (rect) ForceRebuildLayoutImmediate(rect->gameObject());
  }
  // Rebuilds every layout marked in the current host; cheap when none is.
  static void FlushPending();
  static bool IsRebuilding() { return rebuilding_.ValueOr(0) > 0; }
  static size_t PendingCount();

 private:
  static inline PerHost<int> rebuilding_;  // rebuilds under way in the host
};

// The per-host list of layouts waiting for a rebuild. Internal to the widgets.
class LayoutQueue {
 public:
  explicit LayoutQueue(Host& host);
  void Install(Host& host, const std::shared_ptr<LayoutQueue>& self);
  void Add(const GameObject* root);
  void Flush();
  size_t Count() const { return pending_.size(); }

 private:
  // Marks every layout of the host when the screen size changed since the last flush.
  void MarkAllIfScreenChanged();

  Host& host_;
  Vector2 screen_;
  std::vector<Ref<GameObject>> pending_;
};

}  // namespace Engine
