#include "platform/widgets/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "platform/host/Application.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/HostSystem.h"
#include "platform/widgets/InputGroup.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/ScrollSnap.h"
#include "platform/widgets/Selectable.h"
#include "platform/widgets/UiTree.h"

namespace Engine {
namespace {

bool Live(const Component* c) {
  const auto* b = dynamic_cast<const Behaviour*>(c);
  return c && !c->IsDestroyed() && (b ? b->isActiveAndEnabled() : c->gameObject()->activeInHierarchy());
}

// The vertical scroll view whose content holds the object, nearest first.
ScrollRect* ScrollViewAround(const GameObject* object) {
  for (const GameObject* o = object ? object->parent() : nullptr; o; o = o->parent()) {
    for (ScrollRect* view : o->GetComponents<ScrollRect>()) {
      RectTransform* content = view->content();
      if (view->vertical() && Live(view) && content && object->IsWithin(content->gameObject())) return view;
    }
  }
  return nullptr;
}

Vector2 Centre(const Rect& r) { return r.Center(); }

// Reading order of rectangles (screen space, y up): rows from the top, a row being what starts
// above the middle of its first (highest) member, left to right within a row.
template <class T>
void SortInReadingOrder(std::vector<std::pair<Rect, T>>& items) {
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
    if (a.first.yMax() != b.first.yMax()) return a.first.yMax() > b.first.yMax();
    return a.first.x < b.first.x;
  });
  for (size_t row = 0; row < items.size();) {
    const float middle = Centre(items[row].first).y;
    size_t end = row + 1;
    while (end < items.size() && items[end].first.yMax() > middle) ++end;
    std::stable_sort(items.begin() + static_cast<long>(row), items.begin() + static_cast<long>(end),
                     [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
    row = end;
  }
}

// Every active component of type T drawn now, in draw order.
template <class T>
std::vector<T*> ActiveInTree(const Host& host) {
  std::vector<T*> out;
  UiTree::Walk(
      host,
      [&](const UiNode& n) {
        for (T* c : n.object->GetComponents<T>())
          if (Live(c)) out.push_back(c);
        return true;
      },
      [](const UiNode&) {});
  return out;
}

float VisibleArea(const GameObject* object) {
  Rect r = UiTree::Intersect(RectTransform::ScreenRectOf(object), {0, 0, Screen::size().x, Screen::size().y});
  return r.width * r.height;
}

bool Inside(const Rect& inner, const Rect& outer) {
  constexpr float slack = 0.5f;
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.xMax() <= outer.xMax() + slack &&
         inner.yMax() <= outer.yMax() + slack;
}

}  // namespace

FocusNavigator::FocusNavigator(Host& host) : host_(host) {}

void FocusNavigator::Install(Host& host, const std::shared_ptr<FocusNavigator>& self) {
  host.AddStage(FrameStage::Animate, "FocusNavigator", [self] { self->Validate(); });
}

FocusNavigator& FocusNavigator::For(Host& host) { return HostSystem<FocusNavigator>::For(host); }
FocusNavigator* FocusNavigator::Find(const Host& host) { return HostSystem<FocusNavigator>::Find(host); }

bool FocusNavigator::Reachable(const GameObject* object) const {
  // CheckTap is const but takes a mutable object for the hit it reports.
  return EventSystem::For(host_).CheckTap(const_cast<GameObject*>(object)).ok;
}

bool FocusNavigator::CanFocus(const Selectable* s) const {
  if (!s || s->IsDestroyed() || !s->navigable() || !dynamic_cast<const IPointerClickHandler*>(s) ||
      !s->IsInteractable())
    return false;
  if (Reachable(s->gameObject())) return true;
  ScrollRect* view = ScrollViewAround(s->gameObject());
  return view && Reachable(view->gameObject());
}

std::vector<Selectable*> FocusNavigator::Candidates() const {
  // Units in reading order: a control on its own, or a scroll view with its controls.
  std::vector<std::pair<Rect, ScrollRect*>> units;
  std::map<ScrollRect*, std::vector<std::pair<Rect, Selectable*>>> members;
  for (Selectable* s : ActiveInTree<Selectable>(host_)) {
    if (!CanFocus(s)) continue;
    ScrollRect* view = ScrollViewAround(s->gameObject());
    Rect rect = RectTransform::ScreenRectOf(s->gameObject());
    auto [at, added] = members.try_emplace(view);
    at->second.push_back({rect, s});
    if (view && added) units.push_back({RectTransform::ScreenRectOf(view->gameObject()), view});
  }
  // Controls outside scroll views are units of their own: sort them with the views.
  std::vector<std::pair<Rect, std::pair<ScrollRect*, Selectable*>>> all;
  for (auto& [rect, view] : units) all.push_back({rect, {view, nullptr}});
  for (auto& [rect, s] : members[nullptr]) all.push_back({rect, {nullptr, s}});
  SortInReadingOrder(all);
  std::vector<Selectable*> out;
  for (auto& [rect, unit] : all) {
    if (unit.second) {
      out.push_back(unit.second);
      continue;
    }
    auto& inView = members[unit.first];
    SortInReadingOrder(inView);
    for (auto& [r, s] : inView) out.push_back(s);
  }
  return out;
}

Selectable* FocusNavigator::MainControl(const std::vector<Selectable*>& candidates) {
  for (Selectable* s : candidates)
    if (s->focusFirst()) return s;
  // A page that is a list (of mods, of packs) starts on its first entry.
  for (Selectable* s : candidates)
    if (ScrollViewAround(s->gameObject())) return s;
  return candidates.empty() ? nullptr : candidates.front();
}

void FocusNavigator::FocusOn(Selectable* control) {
  focused_ = control;
  ringOn_ = control != nullptr;
  if (!control) return;
  if (ScrollRect* view = ScrollViewAround(control->gameObject()))
    view->Reveal(RectTransform::CanvasRectOf(control->gameObject()));
}

void FocusNavigator::Validate() {
  if (!keyboard_) return;
  if (!CanFocus(focused_.Get())) {
    Recover();
    return;
  }
  ringOn_ = true;
  if (!provisional_) return;
  // A page that slides in shows its controls one after the other: the choice made while it came
  // may not be its main control yet.
  if (host_.clock().Time() >= provisionalUntil_) {
    provisional_ = false;
    return;
  }
  std::vector<Selectable*> candidates = Candidates();
  if (Selectable* preferred = Preferred(candidates); preferred && preferred != focused_.Get()) FocusOn(preferred);
}

Selectable* FocusNavigator::Preferred(const std::vector<Selectable*>& candidates) {
  if (candidates.empty()) return nullptr;
  while (!covered_.empty()) {
    Selectable* back = covered_.back().Get();
    if (!back || !back->gameObject()->activeInHierarchy()) {
      covered_.pop_back();
      continue;
    }
    if (std::find(candidates.begin(), candidates.end(), back) != candidates.end()) {
      covered_.pop_back();
      return back;
    }
    break;  // still behind what covers it
  }
  return MainControl(candidates);
}

void FocusNavigator::Recover() {
  Selectable* lost = focused_.Get();
  focused_ = nullptr;
  ringOn_ = false;
  std::vector<Selectable*> candidates = Candidates();
  if (lost && lost->gameObject()->activeInHierarchy()) {
    // Switched off where it stands (a pager's arrow at the last page): the neighbour takes over.
    const bool ownFlagOnly = !lost->interactable() && lost->isActiveAndEnabled() &&
                             InputGroup::AllowsInteraction(lost->gameObject()) && Reachable(lost->gameObject());
    if (ownFlagOnly && !candidates.empty()) {
      const Vector2 at = Centre(RectTransform::ScreenRectOf(lost->gameObject()));
      Selectable* nearest = nullptr;
      float best = std::numeric_limits<float>::max();
      for (Selectable* s : candidates) {
        Vector2 d = Centre(RectTransform::ScreenRectOf(s->gameObject())) - at;
        if (float dist = std::hypot(d.x, d.y); dist < best) best = dist, nearest = s;
      }
      FocusOn(nearest);
      return;
    }
    if (!ownFlagOnly && (covered_.empty() || covered_.back().Get() != lost)) {
      covered_.push_back(lost);
      // Popups over popups are a few deep; anything older is stale.
      if (covered_.size() > 16) covered_.erase(covered_.begin());
    }
  }
  // Nothing yet (mid-transition): the next frame looks again.
  if (Selectable* preferred = Preferred(candidates)) {
    FocusOn(preferred);
    provisional_ = true;
    provisionalUntil_ = host_.clock().Time() + kSettleSeconds;
  }
}

void FocusNavigator::PointerUsed(GameObject* pressed) {
  keyboard_ = false;
  ringOn_ = false;
  provisional_ = false;
  covered_.clear();
  for (GameObject* o = pressed; o; o = o->parent()) {
    for (Selectable* s : o->GetComponents<Selectable>()) {
      if (s->navigable() && dynamic_cast<IPointerClickHandler*>(s) && Live(s)) {
        focused_ = s;
        return;
      }
    }
  }
}

void FocusNavigator::HandleKey(KeyPress key, EventSystem& events) {
  keyboard_ = true;
  if (key.key == Key::Escape) return;
  const bool scrolling = key.key == Key::Home || key.key == Key::End || key.key == Key::PageUp || key.key == Key::PageDown;
  if (!CanFocus(focused_.Get())) {
    Recover();
    if (scrolling) Scroll(key.key);
    return;
  }
  ringOn_ = true;
  provisional_ = false;  // the user goes on from here
  switch (key.key) {
    case Key::Tab: MoveInOrder(key.shift ? -1 : 1); break;
    case Key::Return:
    case Key::Space: Activate(focused_.Get(), events); break;
    case Key::Up: MoveToward({0, 1}); break;
    case Key::Down: MoveToward({0, -1}); break;
    case Key::Left:
      if (!TurnPager(-1, events)) MoveToward({-1, 0});
      break;
    case Key::Right:
      if (!TurnPager(1, events)) MoveToward({1, 0});
      break;
    case Key::Home:
    case Key::End:
    case Key::PageUp:
    case Key::PageDown: Scroll(key.key); break;
    case Key::Escape: break;
  }
}

void FocusNavigator::MoveInOrder(int step) {
  std::vector<Selectable*> order = Candidates();
  if (order.empty()) return;
  auto at = std::find(order.begin(), order.end(), focused_.Get());
  const long n = static_cast<long>(order.size());
  const long i = at == order.end() ? (step > 0 ? -1 : 0) : at - order.begin();
  FocusOn(order[static_cast<size_t>(((i + step) % n + n) % n)]);
}

void FocusNavigator::MoveToward(Vector2 direction) {
  Selectable* from = focused_.Get();
  const Vector2 at = Centre(RectTransform::ScreenRectOf(from->gameObject()));
  Selectable* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Selectable* s : Candidates()) {
    if (s == from) continue;
    const Vector2 d = Centre(RectTransform::ScreenRectOf(s->gameObject())) - at;
    const float along = d.x * direction.x + d.y * direction.y;
    const float across = std::abs(d.x * direction.y - d.y * direction.x);
    if (along < 1) continue;
    // Straight ahead beats nearer but far to the side.
    const float score = along + 2 * across;
    if (score < bestScore) bestScore = score, best = s;
  }
  if (best) FocusOn(best);
}

void FocusNavigator::Activate(Selectable* control, EventSystem& events) {
  if (ScrollRect* view = ScrollViewAround(control->gameObject()))
    view->Reveal(RectTransform::CanvasRectOf(control->gameObject()));
  events.TapNow(control->gameObject());
}

ScrollSnap* FocusNavigator::FrontPager() const {
  ScrollSnap* best = nullptr;
  float bestArea = 0;
  for (ScrollSnap* pager : ActiveInTree<ScrollSnap>(host_)) {
    if (!InputGroup::AllowsInteraction(pager->gameObject()) || !Reachable(pager->gameObject())) continue;
    if (float area = VisibleArea(pager->gameObject()); area > bestArea) bestArea = area, best = pager;
  }
  return best;
}

bool FocusNavigator::TurnPager(int step, EventSystem& events) {
  ScrollSnap* pager = FrontPager();
  if (!pager) return false;
  Button* button = step < 0 ? pager->previousButton() : pager->nextButton();
  if (!button) {
    pager->GoToPanel(pager->CurrentPanel() + step);
    return true;
  }
  // As a tap on the arrow would: nothing at the first or last page, or while it is covered.
  if (button->IsInteractable()) events.TapNow(button->gameObject());
  return true;
}

ScrollRect* FocusNavigator::FrontScrollView() const {
  ScrollRect* best = nullptr;
  float bestArea = 0;
  for (ScrollRect* view : ActiveInTree<ScrollRect>(host_)) {
    if (!view->vertical() || !InputGroup::AllowsInteraction(view->gameObject()) || !Reachable(view->gameObject())) continue;
    if (float area = VisibleArea(view->gameObject()); area > bestArea) bestArea = area, best = view;
  }
  return best;
}

void FocusNavigator::Scroll(Key key) {
  Selectable* focus = focused_.Get();
  ScrollRect* view = focus && CanFocus(focus) ? ScrollViewAround(focus->gameObject()) : nullptr;
  if (!view) view = FrontScrollView();
  if (!view) return;
  switch (key) {
    case Key::Home: view->SetVerticalNormalizedPosition(1); break;
    case Key::End: view->SetVerticalNormalizedPosition(0); break;
    case Key::PageUp: view->ScrollByViews(-0.9f); break;
    case Key::PageDown: view->ScrollByViews(0.9f); break;
    default: return;
  }
  // A focus scrolled out of sight moves to the nearest control left in sight.
  if (!focus || ScrollViewAround(focus->gameObject()) != view) return;
  const Rect shown = view->ViewRect();
  const Rect at = RectTransform::CanvasRectOf(focus->gameObject());
  if (Inside(at, shown)) return;
  Selectable* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  for (Selectable* s : Candidates()) {
    if (ScrollViewAround(s->gameObject()) != view) continue;
    const Rect r = RectTransform::CanvasRectOf(s->gameObject());
    if (!Inside(r, shown)) continue;
    if (float d = std::abs(Centre(r).y - Centre(at).y); d < best) best = d, nearest = s;
  }
  if (nearest) FocusOn(nearest);
}

}  // namespace Engine
