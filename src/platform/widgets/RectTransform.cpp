#include "platform/widgets/RectTransform.h"

#include <vector>

#include "platform/host/Application.h"
#include "platform/host/GameObject.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Layout.h"

namespace Engine {
namespace {

constexpr Rect kDefaultRoot{0, 0, Canvas::kDefaultReference.x, Canvas::kDefaultReference.y};

// The ancestors of an object, itself first, and the index of the top-most Canvas among them.
struct Lineage {
  std::vector<const GameObject*> chain;
  int canvasIndex = -1;
  Canvas* canvas = nullptr;
};

void Trace(const GameObject* object, Lineage& out) {
  out.chain.clear();
  out.canvasIndex = -1;
  out.canvas = nullptr;
  for (const GameObject* o = object; o; o = o->parent()) out.chain.push_back(o);
  for (int i = static_cast<int>(out.chain.size()) - 1; i >= 0; --i) {
    if (Canvas* c = out.chain[i]->GetComponent<Canvas>()) {
      out.canvasIndex = i;
      out.canvas = c;
      return;
    }
  }
}

// Rectangle of chain[index] in canvas space.
Rect RectAt(const Lineage& l, int index) {
  int top = static_cast<int>(l.chain.size()) - 1;
  Rect r = kDefaultRoot;
  if (l.canvas) {
    r = l.canvas->CanvasRect();
    top = l.canvasIndex - 1;
    if (index >= l.canvasIndex) return r;  // the canvas itself (or above it: no layout there)
  }
  for (int i = top; i >= index; --i) r = RectTransform::ChildRect(l.chain[i]->GetComponent<RectTransform>(), r);
  return r;
}

Vector2 PivotOf(const GameObject* object) {
  if (!object) return {0.5f, 0.5f};
  if (Canvas* c = object->GetComponent<Canvas>(); c && c->IsRoot()) return {0.5f, 0.5f};
  const RectTransform* rt = object->GetComponent<RectTransform>();
  return rt ? rt->pivot() : Vector2{0.5f, 0.5f};
}

Lineage& Scratch() {
  // Per process: scratch space only, empty between queries (main thread; saves an allocation).
  static Lineage lineage;
  return lineage;
}

}  // namespace

void RectTransform::Describe(FieldBuilder<RectTransform>& f) {
  f.Field("anchorMin", &RectTransform::anchorMin_)
      .Field("anchorMax", &RectTransform::anchorMax_)
      .Field("pivot", &RectTransform::pivot_)
      .Field("sizeDelta", &RectTransform::sizeDelta_)
      .Field("anchoredPosition", &RectTransform::anchoredPosition_)
      .Field("z", &RectTransform::z_);
}

RectTransform* RectTransform::Of(GameObject* object) {
  if (!object) throw NullReferenceException("RectTransform::Of: the object is null");
  if (auto* rt = object->GetComponent<RectTransform>()) return rt;
  return object->AddComponent<RectTransform>();
}

void RectTransform::SetAnchorMin(Vector2 v) {
  if (anchorMin_ == v) return;
  anchorMin_ = v;
  Changed(true);
}
void RectTransform::SetAnchorMax(Vector2 v) {
  if (anchorMax_ == v) return;
  anchorMax_ = v;
  Changed(true);
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  if (anchorMin_ == min && anchorMax_ == max) return;
  anchorMin_ = min;
  anchorMax_ = max;
  Changed(true);
}
void RectTransform::SetPivot(Vector2 v) {
  if (pivot_ == v) return;
  pivot_ = v;
  Changed(false);
}
void RectTransform::SetSizeDelta(Vector2 v) {
  if (sizeDelta_ == v) return;
  sizeDelta_ = v;
  Changed(true);
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
  if (anchoredPosition_ == v) return;
  anchoredPosition_ = v;
  Changed(false);
}

Vector2 RectTransform::offsetMin() const {
  return {anchoredPosition_.x - sizeDelta_.x * pivot_.x, anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}
Vector2 RectTransform::offsetMax() const {
  return {anchoredPosition_.x + sizeDelta_.x * (1 - pivot_.x), anchoredPosition_.y + sizeDelta_.y * (1 - pivot_.y)};
}
void RectTransform::SetOffsets(Vector2 min, Vector2 max) {
  Vector2 size{max.x - min.x, max.y - min.y};
  Vector2 position{min.x + size.x * pivot_.x, min.y + size.y * pivot_.y};
  bool sizeChanged = !(size == sizeDelta_);
  if (!sizeChanged && position == anchoredPosition_) return;
  sizeDelta_ = size;
  anchoredPosition_ = position;
  Changed(sizeChanged);
}

Vector2 RectTransform::AnchorOffsetInParent() const {
  const GameObject* parent = gameObject() ? gameObject()->parent() : nullptr;
  Rect p = parent ? CanvasRectOf(parent) : kDefaultRoot;
  Vector2 pp = PivotOf(parent);
  float refX = p.x + p.width * (anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x);
  float refY = p.y + p.height * (anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y);
  return {refX - (p.x + p.width * pp.x), refY - (p.y + p.height * pp.y)};
}

Vector3 RectTransform::localPosition() const {
  Vector2 offset = AnchorOffsetInParent();
  if (pinned_ && pinnedAnchored_ == anchoredPosition_ && pinnedOffset_ == offset && pinnedLocal_.z == z_) return pinnedLocal_;
  return {anchoredPosition_.x + offset.x, anchoredPosition_.y + offset.y, z_};
}

void RectTransform::SetLocalPosition(Vector3 position) {
  Vector2 offset = AnchorOffsetInParent();
  Vector2 anchored{position.x - offset.x, position.y - offset.y};
  pinned_ = true;
  pinnedLocal_ = position;
  pinnedAnchored_ = anchored;
  pinnedOffset_ = offset;
  z_ = position.z;
  if (anchored == anchoredPosition_) return;
  anchoredPosition_ = anchored;
  Changed(false);
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  const GameObject* parent = gameObject() ? gameObject()->parent() : nullptr;
  Rect p = parent ? CanvasRectOf(parent) : kDefaultRoot;
  Vector2 d = sizeDelta_;
  if (axis == RectAxis::Horizontal) d.x = size - p.width * (anchorMax_.x - anchorMin_.x);
  else d.y = size - p.height * (anchorMax_.y - anchorMin_.y);
  SetSizeDelta(d);
}

void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
  bool vertical = edge == RectEdge::Top || edge == RectEdge::Bottom;
  bool fromMax = edge == RectEdge::Top || edge == RectEdge::Right;
  float anchor = fromMax ? 1.f : 0.f;
  Vector2 amin = anchorMin_, amax = anchorMax_, sd = sizeDelta_, ap = anchoredPosition_;
  if (vertical) {
    amin.y = amax.y = anchor;
    sd.y = size;
    ap.y = fromMax ? -inset - size * (1 - pivot_.y) : inset + size * pivot_.y;
  } else {
    amin.x = amax.x = anchor;
    sd.x = size;
    ap.x = fromMax ? -inset - size * (1 - pivot_.x) : inset + size * pivot_.x;
  }
  bool sizeChanged = !(amin == anchorMin_ && amax == anchorMax_ && sd == sizeDelta_);
  if (!sizeChanged && ap == anchoredPosition_) return;
  anchorMin_ = amin;
  anchorMax_ = amax;
  sizeDelta_ = sd;
  anchoredPosition_ = ap;
  Changed(sizeChanged);
}

Rect RectTransform::rect() const {
  Rect r = CanvasRect();
  return {-pivot_.x * r.width, -pivot_.y * r.height, r.width, r.height};
}

Rect RectTransform::CanvasRect() const { return CanvasRectOf(gameObject()); }
Rect RectTransform::ScreenRect() const { return ScreenRectOf(gameObject()); }

Rect RectTransform::ChildRect(const RectTransform* t, const Rect& parent) {
  if (!t) return parent;
  float x0 = parent.x + t->anchorMin_.x * parent.width;
  float x1 = parent.x + t->anchorMax_.x * parent.width;
  float y0 = parent.y + t->anchorMin_.y * parent.height;
  float y1 = parent.y + t->anchorMax_.y * parent.height;
  float w = (x1 - x0) + t->sizeDelta_.x;
  float h = (y1 - y0) + t->sizeDelta_.y;
  float px = x0 + (x1 - x0) * t->pivot_.x + t->anchoredPosition_.x;
  float py = y0 + (y1 - y0) * t->pivot_.y + t->anchoredPosition_.y;
  return {px - t->pivot_.x * w, py - t->pivot_.y * h, w, h};
}

Rect RectTransform::CanvasRectOf(const GameObject* object) {
  if (!object) return kDefaultRoot;
  Lineage& l = Scratch();
  Trace(object, l);
  return RectAt(l, 0);
}

Canvas* RectTransform::RootCanvasOf(const GameObject* object) {
  Lineage& l = Scratch();
  Trace(object, l);
  return l.canvas;
}

CanvasMapping RectTransform::MappingOf(const GameObject* object, Vector2 outputSize) {
  Canvas* c = RootCanvasOf(object);
  return Canvas::FitMapping(c ? c->referenceResolution() : Canvas::kDefaultReference, outputSize);
}

CanvasMapping RectTransform::MappingOf(const GameObject* object) {
  return MappingOf(object, Screen::size());
}

Rect RectTransform::ScreenRectOf(const GameObject* object) {
  Rect r = CanvasRectOf(object);
  return MappingOf(object).ToOutput(r);
}

void RectTransform::Changed(bool sizeChanged) {
  ++*generation_;
  if (sizeChanged && !LayoutRebuilder::IsRebuilding() && gameObject() && gameObject()->activeInHierarchy())
    LayoutRebuilder::MarkLayoutForRebuild(gameObject());
}

void RectTransform::OnEnable() {
  ++*generation_;
  if (!LayoutRebuilder::IsRebuilding()) LayoutRebuilder::MarkLayoutForRebuild(gameObject());
}

void RectTransform::OnDisable() {
  ++*generation_;
  // The object is already inactive here; its parent's layout must close the gap.
  if (!LayoutRebuilder::IsRebuilding() && gameObject()->parent())
    LayoutRebuilder::MarkLayoutForRebuild(gameObject()->parent());
}

void FieldTraits<Ref<RectTransform>>::Read(const Json& v, Ref<RectTransform>& f, BindContext& ctx) {
  if (v.is_null()) {
    f = nullptr;
    return;
  }
  if (!v.is_string()) detail::WrongType(ctx, "an object path or null", v);
  std::string path = v.get<std::string>();
  Ref<RectTransform>* field = &f;
  BindContext* context = &ctx;
  ctx.Defer([field, path, context] { *field = RectTransform::Of(context->ResolveObject(path)); });
}

// ---------------------------------------------------------------- Canvas

void Canvas::SetReferenceResolution(Vector2 size) {
  if (size.x <= 0 || size.y <= 0) throw ArgumentOutOfRangeException("Canvas reference resolution must be positive");
  referenceResolution_ = size;
}

CanvasMapping Canvas::FitMapping(Vector2 reference, Vector2 output) {
  CanvasMapping m;
  if (reference.x <= 0 || reference.y <= 0 || output.x <= 0 || output.y <= 0) return m;
  m.scale = std::min(output.x / reference.x, output.y / reference.y);
  m.offset = {(output.x - reference.x * m.scale) / 2, (output.y - reference.y * m.scale) / 2};
  return m;
}

bool Canvas::IsRoot() const {
  for (const GameObject* o = gameObject() ? gameObject()->parent() : nullptr; o; o = o->parent())
    if (o->GetComponent<Canvas>()) return false;
  return true;
}

}  // namespace Engine
