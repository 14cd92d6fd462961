#include "platform/widgets/Layout.h"

#include <algorithm>

#include "platform/host/Application.h"
#include "platform/host/Component.h"
#include "platform/host/GameObject.h"
#include "platform/host/Guard.h"
#include "platform/host/Host.h"
#include "platform/widgets/HostSystem.h"

namespace Engine {
namespace {

bool Live(const Component* c) {
  if (c->IsDestroyed()) return false;
  if (auto* b = dynamic_cast<const Behaviour*>(c)) return b->enabled();
  return true;
}

template <class I>
bool HasLive(const GameObject* object) {
  for (const auto& c : object->components())
    if (dynamic_cast<const I*>(c.get()) && Live(c.get())) return true;
  return false;
}

template <class I, class F>
void ForEachLive(const GameObject* object, F&& f) {
  for (const auto& c : object->components()) {
    if (!Live(c.get())) continue;
    if (I* i = dynamic_cast<I*>(c.get())) f(i, c.get());
  }
}

// The first opinion at the highest priority wins; among equal priorities the largest.
template <class Get>
float Combined(const GameObject* object, Get get, bool* had = nullptr) {
  float best = 0;
  int bestPriority = -1000000;
  bool any = false;
  ForEachLive<ILayoutElement>(object, [&](ILayoutElement* e, Component*) {
    float v = get(e);
    if (v < 0) return;
    int p = e->layoutPriority();
    if (!any || p > bestPriority) {
      best = v;
      bestPriority = p;
      any = true;
    } else if (p == bestPriority) {
      best = std::max(best, v);
    }
  });
  if (had) *had = any;
  return best;
}

enum class Pass { InputH, ControlH, InputV, ControlV };

void Calculate(GameObject* object, Pass pass) {
  if (!object->activeInHierarchy()) return;
  bool hasElements = HasLive<ILayoutElement>(object);
  if (!hasElements && !HasLive<ILayoutGroup>(object)) return;
  for (const auto& child : object->children()) Calculate(child.get(), pass);
  ForEachLive<ILayoutElement>(object, [&](ILayoutElement* e, Component* c) {
    Guard(pass == Pass::InputH ? "CalculateLayoutInputHorizontal" : "CalculateLayoutInputVertical", [&] {
      if (pass == Pass::InputH) e->CalculateLayoutInputHorizontal();
      else e->CalculateLayoutInputVertical();
    }, c);
  });
}

void Control(GameObject* object, Pass pass) {
  if (!object->activeInHierarchy()) return;
  if (!HasLive<ILayoutController>(object)) return;
  auto run = [pass](ILayoutController* l, Component* c) {
    Guard(pass == Pass::ControlH ? "SetLayoutHorizontal" : "SetLayoutVertical", [&] {
      if (pass == Pass::ControlH) l->SetLayoutHorizontal();
      else l->SetLayoutVertical();
    }, c);
  };
  // An object sizes itself before it arranges its children.
  ForEachLive<ILayoutSelfController>(object, run);
  ForEachLive<ILayoutController>(object, [&](ILayoutController* l, Component* c) {
    if (!dynamic_cast<ILayoutSelfController*>(l)) run(l, c);
  });
  for (const auto& child : object->children()) Control(child.get(), pass);
}

}  // namespace

// ---------------------------------------------------------------- LayoutUtility

float LayoutUtility::GetMinSize(const GameObject* o, RectAxis axis) {
  if (!o) return 0;
  return axis == RectAxis::Horizontal ? Combined(o, [](ILayoutElement* e) { return e->minWidth(); })
                                      : Combined(o, [](ILayoutElement* e) { return e->minHeight(); });
}

float LayoutUtility::GetPreferredSize(const GameObject* o, RectAxis axis) {
  if (!o) return 0;
  float pref = axis == RectAxis::Horizontal ? Combined(o, [](ILayoutElement* e) { return e->preferredWidth(); })
                                            : Combined(o, [](ILayoutElement* e) { return e->preferredHeight(); });
  return std::max(pref, GetMinSize(o, axis));
}

float LayoutUtility::GetFlexibleSize(const GameObject* o, RectAxis axis) {
  if (!o) return 0;
  return axis == RectAxis::Horizontal ? Combined(o, [](ILayoutElement* e) { return e->flexibleWidth(); })
                                      : Combined(o, [](ILayoutElement* e) { return e->flexibleHeight(); });
}

bool LayoutUtility::HasPreferredSize(const GameObject* o, RectAxis axis) {
  if (!o) return false;
  bool had = false;
  if (axis == RectAxis::Horizontal) Combined(o, [](ILayoutElement* e) { return e->preferredWidth(); }, &had);
  else Combined(o, [](ILayoutElement* e) { return e->preferredHeight(); }, &had);
  return had;
}

// ---------------------------------------------------------------- LayoutRebuilder

void LayoutRebuilder::MarkLayoutForRebuild(const GameObject* object) {
  if (!object || object->IsDestroyed() || !Host::HasCurrent()) return;
  const GameObject* root = object;
  while (root->parent() && HasLive<ILayoutGroup>(root->parent())) root = root->parent();
  if (root == object && !HasLive<ILayoutController>(root)) return;
  HostSystem<LayoutQueue>::For(Host::Current()).Add(root);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(GameObject* root) {
  if (!root || root->IsDestroyed()) return;
  ++*rebuilding_;
  try {
    Calculate(root, Pass::InputH);
    Control(root, Pass::ControlH);
    Calculate(root, Pass::InputV);
    Control(root, Pass::ControlV);
  } catch (...) {
    --*rebuilding_;
    throw;
  }
  --*rebuilding_;
}

void LayoutRebuilder::FlushPending() {
  if (!Host::HasCurrent()) return;
  if (LayoutQueue* q = HostSystem<LayoutQueue>::Find(Host::Current())) q->Flush();
}

size_t LayoutRebuilder::PendingCount() {
  if (!Host::HasCurrent()) return 0;
  LayoutQueue* q = HostSystem<LayoutQueue>::Find(Host::Current());
  return q ? q->Count() : 0;
}

// ---------------------------------------------------------------- LayoutQueue

LayoutQueue::LayoutQueue(Host& host) : host_(host), screen_(Screen::size()) {}

void LayoutQueue::MarkAllIfScreenChanged() {
  const Vector2 screen = Screen::size();
  if (screen == screen_) return;
  screen_ = screen;
  host_.ForEachObject([](GameObject* go) {
    if (go->activeInHierarchy() && HasLive<ILayoutElement>(go)) LayoutRebuilder::MarkLayoutForRebuild(go);
  });
}

void LayoutQueue::Install(Host& host, const std::shared_ptr<LayoutQueue>& self) {
  host.AddStage(FrameStage::Render, "LayoutRebuilder.Flush", [self] { self->Flush(); });
}

void LayoutQueue::Add(const GameObject* root) {
  for (const auto& r : pending_)
    if (r.Get() == root) return;
  pending_.emplace_back(const_cast<GameObject*>(root));
}

void LayoutQueue::Flush() {
  MarkAllIfScreenChanged();
  // A rebuild may mark further layouts (a text that re-wrapped); they run in the same flush,
  // with a bound so a layout that keeps marking itself cannot hang the frame.
  for (int round = 0; round < 8 && !pending_.empty(); ++round) {
    auto batch = std::move(pending_);
    pending_.clear();
    for (auto& ref : batch)
      if (GameObject* root = ref.Get())
        if (root->activeInHierarchy()) LayoutRebuilder::ForceRebuildLayoutImmediate(root);
  }
}

}  // namespace Engine
