// Walks the UI the way it is drawn: root canvases by sortingOrder (then scene order), and below
// each, active objects depth-first, parents before children, siblings in order, so what comes
// later is on top. For each object it gives the rectangle in canvas space, the clip in force,
// and what the input groups above say (alpha, whether taps may hit). Shared by the renderer and
// the event system. Main thread only.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/host/GameObject.h"
#include "platform/host/Host.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/InputGroup.h"
#include "platform/widgets/RectTransform.h"

namespace Engine {

struct UiNode {
  GameObject* object = nullptr;
  Canvas* canvas = nullptr;
  Rect rect;                   // canvas space
  bool clipped = false;        // clip holds
  Rect clip;                   // canvas space; the object is visible only inside it
  float alpha = 1;             // product of the input groups' alpha
  bool blocksRaycasts = true;  // taps may hit this object
};

class UiTree {
 public:
  // Root canvases (a Canvas with no Canvas above it, on an active object), in draw order.
  static std::vector<Canvas*> RootCanvases(const Host& host);

  // enter(const UiNode&) -> bool: false skips the object's children (leave is not called then);
  // leave(const UiNode&) runs after the children.
  template <class Enter, class Leave>
  static void Walk(const Host& host, Enter&& enter, Leave&& leave) {
    for (Canvas* canvas : RootCanvases(host)) {
      UiNode node;
      node.object = canvas->gameObject();
      node.canvas = canvas;
      node.rect = canvas->CanvasRect();
      ApplyGroup(node, node.object);
      Visit(node, enter, leave);
    }
  }

  static Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
  }

 private:
  static void ApplyGroup(UiNode& node, const GameObject* object) {
    for (const auto& c : object->components()) {
      auto* g = dynamic_cast<InputGroup*>(c.get());
      if (!g || g->IsDestroyed() || !g->enabled()) continue;
      if (g->ignoreParentGroups()) {
        node.alpha = g->alpha();
        node.blocksRaycasts = g->blocksRaycasts();
      } else {
        node.alpha *= g->alpha();
        node.blocksRaycasts = node.blocksRaycasts && g->blocksRaycasts();
      }
    }
  }

  template <class Enter, class Leave>
  static void Visit(const UiNode& node, Enter& enter, Leave& leave) {
    if (!enter(node)) return;
    const RectTransform* self = node.object->GetComponent<RectTransform>();
    bool clipsChildren = self && self->ClipsChildren();
    for (size_t i = 0; i < node.object->children().size(); ++i) {
      GameObject* child = node.object->children()[i].get();
      if (child->IsDestroyed() || !child->activeSelf()) continue;
      UiNode c;
      c.object = child;
      c.canvas = node.canvas;
      c.rect = RectTransform::ChildRect(child->GetComponent<RectTransform>(), node.rect);
      c.clipped = node.clipped || clipsChildren;
      c.clip = clipsChildren ? (node.clipped ? Intersect(node.clip, node.rect) : node.rect) : node.clip;
      c.alpha = node.alpha;
      c.blocksRaycasts = node.blocksRaycasts;
      ApplyGroup(c, child);
      Visit(c, enter, leave);
    }
    leave(node);
  }
};

}  // namespace Engine
