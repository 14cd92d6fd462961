/*
 * Moves the keyboard focus among the clickable widgets and text links a host is drawing, and turns
 * keys into focus moves, taps, page turns and scrolling. Candidates() rebuilds the Tab-ordered
 * list from the UI tree on each call, and CanFocus() is the filter both for that list and for the
 * current focus. HandleKey() and the per-frame Validate() turn to Recover() when the current focus
 * fails that filter; keyboard-driven choices end in FocusOn(), which also scrolls the choice into
 * view. They share the focused control and link, the keyboard and ring flags, the covered_ stack
 * and the provisional deadline, while PointerUsed() clears the flags and the stack.
 */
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
#include "platform/widgets/Text.h"
#include "platform/widgets/UiTree.h"

namespace Engine {
namespace {

// A Behaviour has an enabled flag of its own, so it must be active and enabled; for other
// components only the object's place in the active hierarchy counts. Null gives false, since the
// cast of null is null and the return tests c before using it.
bool Live(const Component* c) {
  const auto* b = dynamic_cast<const Behaviour*>(c);
  return c && !c->IsDestroyed() && (b ? b->isActiveAndEnabled() : c->gameObject()->activeInHierarchy());
}

// The vertical scroll view whose content holds the object, nearest first.
ScrollRect* ScrollViewAround(const GameObject* object) {
  // Starts at the parent, so a scroll view is not counted as lying inside itself. The IsWithin
  // test leaves out objects that sit under the view but beside its content, as these do not move
  // when it scrolls.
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
  // Two passes, because "in the same row" is not transitive and so cannot be the comparison of a
  // sort. The first pass orders by top edge alone, the second cuts that order into rows. Example:
  // a first item spanning y 60 to 100 has its middle at 80; an item with its top at 90 joins the
  // row, one with its top at 70 starts the next.
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
    if (a.first.yMax() != b.first.yMax()) return a.first.yMax() > b.first.yMax();
    return a.first.x < b.first.x;
  });
  for (size_t row = 0; row < items.size();) {
    const float middle = Centre(items[row].first).y;
    // Starting one past the row's first item makes each round consume at least one, so the loop
    // ends even for rectangles of zero height, whose top is not above their middle.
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

// Screen pixels left after clipping to the screen, so a pager half slid out counts half. Clips and
// covering objects are not taken into account; callers test reachability separately.
float VisibleArea(const GameObject* object) {
  Rect r = UiTree::Intersect(RectTransform::ScreenRectOf(object), {0, 0, Screen::size().x, Screen::size().y});
  return r.width * r.height;
}

// The slack keeps a rectangle flush with the edge from failing through float rounding: with an
// outer bottom of 0, an inner bottom of -0.4 passes and -0.6 does not.
bool Inside(const Rect& inner, const Rect& outer) {
  constexpr float slack = 0.5f;
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.xMax() <= outer.xMax() + slack &&
         inner.yMax() <= outer.yMax() + slack;
}

// The click handler a link of this text goes to: the nearest one from the text's object up,
// when it is not a widget of its own (a link checker); else null.
const Component* LinkHandler(const GameObject* object) {
  for (const GameObject* o = object; o; o = o->parent()) {
    for (const auto& c : o->components()) {
      if (!dynamic_cast<const IPointerClickHandler*>(c.get()) || !Live(c.get())) continue;
      // The first live click handler settles it, and the search does not go on above it. Text
      // inside a button therefore yields null, and its links do not become stops beside the button
      // itself.
      return dynamic_cast<const Selectable*>(c.get()) ? nullptr : c.get();
    }
  }
  return nullptr;
}

// These two split stops by the sign of link, so at most one of them is non-null for a given stop.
// Both give null for an empty stop.
Selectable* AsWidget(const FocusStop& stop) { return stop.link < 0 ? dynamic_cast<Selectable*>(stop.control) : nullptr; }
Text* AsLinkText(const FocusStop& stop) { return stop.link >= 0 ? dynamic_cast<Text*>(stop.control) : nullptr; }

// Canvas units from screen pixels, for scroll views.
Rect ToCanvas(const GameObject* object, const Rect& screen) {
  // Maps two opposite corners and subtracts, so offset and scale are both covered. The result is
  // in the units of this object's own canvas; compare it only with rectangles of the same canvas.
  CanvasMapping m = RectTransform::MappingOf(object);
  Vector2 a = m.ToCanvas({screen.x, screen.y}), b = m.ToCanvas({screen.xMax(), screen.yMax()});
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

}  // namespace

GameObject* FocusStop::object() const { return control ? control->gameObject() : nullptr; }

FocusNavigator::FocusNavigator(Host& host) : host_(host) {}

void FocusNavigator::Install(Host& host, const std::shared_ptr<FocusNavigator>& self) {
  // The stage's lambda holds the shared pointer, so the navigator lives at least as long as the
  // stage does.
  host.AddStage(FrameStage::Animate, "FocusNavigator", [self] { self->Validate(); });
}

FocusNavigator& FocusNavigator::For(Host& host) { return HostSystem<FocusNavigator>::For(host); }
FocusNavigator* FocusNavigator::Find(const Host& host) { return HostSystem<FocusNavigator>::Find(host); }

FocusStop FocusNavigator::Focused() const {
  Component* c = focused_.Get();
  // The link index is dropped together with a control that is gone, so the result then equals a
  // default FocusStop and no stale index leaks into comparisons.
  return {c, c ? focusedLink_ : -1};
}

Selectable* FocusNavigator::focused() const { return AsWidget(Focused()); }

Rect FocusNavigator::ScreenRectOf(const FocusStop& stop) {
  if (Text* text = AsLinkText(stop)) {
    std::vector<Rect> lines = text->LinkScreenRects(stop.link);
    // A link without any laid-out line gives an empty rectangle, which ReachableOrScrolled() turns
    // down by its size.
    return lines.empty() ? Rect{} : lines.front();
  }
  return stop.control ? RectTransform::ScreenRectOf(stop.object()) : Rect{};
}

bool FocusNavigator::Reachable(const GameObject* object) const {
  // CheckTap is const but takes a mutable object for the hit it reports.
  return EventSystem::For(host_).CheckTap(const_cast<GameObject*>(object)).ok;
}

bool FocusNavigator::ReachableOrScrolled(const FocusStop& stop) const {
  GameObject* object = stop.object();
  if (stop.link >= 0) {
    Rect line = ScreenRectOf(stop);
    // Without a laid-out line there is no point to tap, so this fails before the scroll view
    // fallback gets a chance.
    if (line.width <= 0 || line.height <= 0) return false;
    if (EventSystem::For(host_).CheckTapAt(object, line.Center()).ok) return true;
  } else if (Reachable(object)) {
    return true;
  }
  // A stop that a tap cannot reach where it is now still counts if its scroll view can be tapped,
  // since FocusOn() and Activate() reveal it first. When the view itself is covered, the stop
  // fails too.
  ScrollRect* view = ScrollViewAround(object);
  return view && Reachable(view->gameObject());
}

// Widgets and links meet different conditions but share the final reachability test, which comes
// last because it needs layout and hit-testing. A control that is neither a Selectable nor a Text
// with a link index is refused.
bool FocusNavigator::CanFocus(const FocusStop& stop) const {
  if (!stop.control || stop.control->IsDestroyed()) return false;
  if (Selectable* s = AsWidget(stop)) {
    if (!s->navigable() || !dynamic_cast<const IPointerClickHandler*>(s) || !s->IsInteractable()) return false;
  } else if (Text* text = AsLinkText(stop)) {
    if (!Live(text) || !LinkHandler(text->gameObject()) || !InputGroup::AllowsInteraction(text->gameObject())) return false;
  } else {
    return false;
  }
  return ReachableOrScrolled(stop);
}

std::vector<FocusStop> FocusNavigator::Candidates() const {
  // Units in reading order: a stop on its own, or a scroll view with its stops.
  std::vector<std::pair<Rect, ScrollRect*>> units;
  // Stops grouped by their nearest scroll view, with null as the key for those outside any.
  std::map<ScrollRect*, std::vector<std::pair<Rect, FocusStop>>> members;
  auto add = [&](const FocusStop& stop) {
    if (!CanFocus(stop)) return;
    ScrollRect* view = ScrollViewAround(stop.object());
    // `added` is true only for the first stop of a view, so each view becomes one unit however
    // many stops it holds, and a view without focusable stops becomes none.
    auto [at, added] = members.try_emplace(view);
    at->second.push_back({ScreenRectOf(stop), stop});
    if (view && added) units.push_back({RectTransform::ScreenRectOf(view->gameObject()), view});
  };
  UiTree::Walk(
      host_,
      [&](const UiNode& n) {
        for (const auto& c : n.object->components()) {
          if (auto* s = dynamic_cast<Selectable*>(c.get()); s && Live(s)) add({s, -1});
          if (auto* text = dynamic_cast<Text*>(c.get()); text && Live(text) && LinkHandler(n.object)) {
            const int links = static_cast<int>(text->LinkIds().size());
            for (int i = 0; i < links; ++i) add({text, i});
          }
        }
        return true;
      },
      [](const UiNode&) {});
  // Each entry is either a view with an empty stop, to be expanded below, or a null view with a
  // real stop. Sorting them together places a view by its own rectangle, so its stops stay
  // together even where their rows line up with controls beside the view.
  std::vector<std::pair<Rect, std::pair<ScrollRect*, FocusStop>>> all;
  for (auto& [rect, view] : units) all.push_back({rect, {view, FocusStop{}}});
  for (auto& [rect, stop] : members[nullptr]) all.push_back({rect, {nullptr, stop}});
  SortInReadingOrder(all);
  std::vector<FocusStop> out;
  for (auto& [rect, unit] : all) {
    if (unit.second) {
      out.push_back(unit.second);
      continue;
    }
    auto& inView = members[unit.first];
    SortInReadingOrder(inView);
    for (auto& [r, stop] : inView) out.push_back(stop);
  }
  return out;
}

// Separate passes, so that a weaker match early in Tab order cannot win over a stronger one later:
// a focusFirst widget in tenth place beats a list entry in first.
FocusStop FocusNavigator::MainControl(const std::vector<FocusStop>& candidates) {
  for (const FocusStop& stop : candidates)
    if (Selectable* s = AsWidget(stop); s && s->focusFirst()) return stop;
  // A page that is a list (of mods, of packs) starts on its first entry.
  for (const FocusStop& stop : candidates)
    if (AsWidget(stop) && ScrollViewAround(stop.object())) return stop;
  return candidates.empty() ? FocusStop{} : candidates.front();
}

// An empty stop clears the focus and the ring. The keyboard and provisional flags are left alone;
// callers set them where needed.
void FocusNavigator::FocusOn(const FocusStop& stop) {
  focused_ = stop.control;
  focusedLink_ = stop.link;
  ringOn_ = static_cast<bool>(stop);
  if (!stop) return;
  if (ScrollRect* view = ScrollViewAround(stop.object())) view->Reveal(ToCanvas(stop.object(), ScreenRectOf(stop)));
}

void FocusNavigator::Validate() {
  if (!keyboard_) return;
  if (!CanFocus(Focused())) {
    Recover();
    return;
  }
  ringOn_ = true;
  if (!provisional_) return;
  // A page that slides in shows its controls one after the other: the choice made while it came
  // may not be its main control yet.
  if (host_.clock().Time() >= provisionalUntil_) {
    // The deadline is not extended by later changes of choice: one made at 5.0 s may still be
    // replaced at 5.9 s, and settles at the first check from 6.0 s on.
    provisional_ = false;
    return;
  }
  std::vector<FocusStop> candidates = Candidates();
  // FocusOn() also scrolls, so it is skipped while the choice is unchanged; otherwise each frame
  // would reveal the control again.
  if (FocusStop preferred = Preferred(candidates); preferred && !(preferred == Focused())) FocusOn(preferred);
}

// Reads covered_ from its latest entry down. Entries that are gone or inactive are dropped, and
// the first one still active decides: it is returned if it is a candidate, else it stays stacked
// and the main control is used. With no candidates at all the stack is left untouched.
FocusStop FocusNavigator::Preferred(const std::vector<FocusStop>& candidates) {
  if (candidates.empty()) return {};
  while (!covered_.empty()) {
    FocusStop back = covered_.back().Get();
    if (!back || !back.object()->activeInHierarchy()) {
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
  // Copied before the focus is cleared, as the rest of the method decides by what was lost.
  const FocusStop lost = Focused();
  focused_ = nullptr;
  focusedLink_ = -1;
  ringOn_ = false;
  std::vector<FocusStop> candidates = Candidates();
  if (lost && lost.object()->activeInHierarchy()) {
    // Switched off where it stands (a pager's arrow at the last page): the neighbour takes over.
    Selectable* widget = AsWidget(lost);
    // True only if the widget's own interactable flag is the cause: it is still enabled, its group
    // allows input and a tap would reach it. Other losses on a still active object, links
    // included, are treated as being covered.
    const bool ownFlagOnly = widget && !widget->interactable() && widget->isActiveAndEnabled() &&
                             InputGroup::AllowsInteraction(lost.object()) && Reachable(lost.object());
    if (ownFlagOnly && !candidates.empty()) {
      const Vector2 at = Centre(ScreenRectOf(lost));
      FocusStop nearest;
      float best = std::numeric_limits<float>::max();
      for (const FocusStop& stop : candidates) {
        Vector2 d = Centre(ScreenRectOf(stop)) - at;
        // The strict comparison lets the earlier stop in Tab order win a tie.
        if (float dist = std::hypot(d.x, d.y); dist < best) best = dist, nearest = stop;
      }
      FocusOn(nearest);
      return;
    }
    // The check against the top entry keeps the same stop from being stacked twice in a row.
    if (!ownFlagOnly && (covered_.empty() || !(covered_.back().Get() == lost))) {
      covered_.push_back({lost.control, lost.link});
      // Popups over popups are a few deep; anything older is stale.
      if (covered_.size() > 16) covered_.erase(covered_.begin());
    }
  }
  // Nothing yet (mid-transition): the next frame looks again.
  if (FocusStop preferred = Preferred(candidates)) {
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
  // Climbs from the pressed object to the nearest live, navigable, clickable widget. If there is
  // none, the earlier focus is kept. Reachability is not tested here; the next key does that
  // through CanFocus().
  for (GameObject* o = pressed; o; o = o->parent()) {
    for (Selectable* s : o->GetComponents<Selectable>()) {
      if (s->navigable() && dynamic_cast<IPointerClickHandler*>(s) && Live(s)) {
        focused_ = s;
        focusedLink_ = -1;
        return;
      }
    }
  }
}

void FocusNavigator::HandleKey(KeyPress key, EventSystem& events) {
  keyboard_ = true;
  if (key.key == Key::Escape) return;
  const bool scrolling = key.key == Key::Home || key.key == Key::End || key.key == Key::PageUp || key.key == Key::PageDown;
  // A key without a valid focus only places it, so Return cannot activate a control that was not
  // shown as focused before. Scrolling keys still scroll, as they do not depend on a focus.
  if (!CanFocus(Focused())) {
    Recover();
    if (scrolling) Scroll(key.key);
    return;
  }
  ringOn_ = true;
  provisional_ = false;  // the user goes on from here
  switch (key.key) {
    case Key::Tab: MoveInOrder(key.shift ? -1 : 1); break;
    case Key::Return:
    case Key::Space: Activate(Focused(), events); break;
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
  std::vector<FocusStop> order = Candidates();
  if (order.empty()) return;
  auto at = std::find(order.begin(), order.end(), Focused());
  const long n = static_cast<long>(order.size());
  // A focus missing from the list counts as just before the start for Tab and as the first stop
  // for Shift+Tab, so the step lands on the first or the last stop.
  const long i = at == order.end() ? (step > 0 ? -1 : 0) : at - order.begin();
  // Adding n before the second remainder is needed because % keeps the sign in C++: with 5 stops,
  // stepping back from 0 gives -1 % 5 = -1, then 4.
  FocusOn(order[static_cast<size_t>(((i + step) % n + n) % n)]);
}

// Scores each stop by its centre's distance along the direction plus twice its sideways offset.
// Going right, a stop at (100, 0) from here scores 100, while a nearer one at (40, 50) scores 40 +
// 100 = 140 and loses. Stops less than one pixel ahead are left out; with none left the focus
// stays, without wrapping.
void FocusNavigator::MoveToward(Vector2 direction) {
  const FocusStop from = Focused();
  const Vector2 at = Centre(ScreenRectOf(from));
  FocusStop best;
  float bestScore = std::numeric_limits<float>::max();
  for (const FocusStop& stop : Candidates()) {
    if (stop == from) continue;
    const Vector2 d = Centre(ScreenRectOf(stop)) - at;
    const float along = d.x * direction.x + d.y * direction.y;
    const float across = std::abs(d.x * direction.y - d.y * direction.x);
    if (along < 1) continue;
    // Straight ahead beats nearer but far to the side.
    const float score = along + 2 * across;
    if (score < bestScore) bestScore = score, best = stop;
  }
  if (best) FocusOn(best);
}

void FocusNavigator::Activate(const FocusStop& stop, EventSystem& events) {
  GameObject* object = stop.object();
  // Revealing comes before the tap, and the link's rectangle is measured anew afterwards, because
  // scrolling can move the point to tap.
  if (ScrollRect* view = ScrollViewAround(object)) view->Reveal(ToCanvas(object, ScreenRectOf(stop)));
  if (stop.link >= 0) events.TapNowAt(object, ScreenRectOf(stop).Center());
  else events.TapNow(object);
}

ScrollSnap* FocusNavigator::FrontPager() const {
  ScrollSnap* best = nullptr;
  // Starting from zero with a strict comparison means a pager with no visible area is not chosen.
  float bestArea = 0;
  for (ScrollSnap* pager : ActiveInTree<ScrollSnap>(host_)) {
    if (!InputGroup::AllowsInteraction(pager->gameObject()) || !Reachable(pager->gameObject())) continue;
    if (float area = VisibleArea(pager->gameObject()); area > bestArea) bestArea = area, best = pager;
  }
  return best;
}

// The result tells whether a pager took the key, not whether a page turned. At the last page it is
// still true, so Right does not jump to a neighbouring control there.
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
  const FocusStop focus = Focused();
  // The focus names the view only while it is focusable; a stale or covered one must not scroll a
  // page that is behind something else.
  ScrollRect* view = focus && CanFocus(focus) ? ScrollViewAround(focus.object()) : nullptr;
  if (!view) view = FrontScrollView();
  if (!view) return;
  switch (key) {
    case Key::Home: view->SetVerticalNormalizedPosition(1); break;
    case Key::End: view->SetVerticalNormalizedPosition(0); break;
    case Key::PageUp: view->ScrollByViews(-0.9f); break;
    case Key::PageDown: view->ScrollByViews(0.9f); break;
    default: return;
  }
  // A focus scrolled out of sight moves to the nearest stop left in sight.
  if (!focus || ScrollViewAround(focus.object()) != view) return;
  const Rect shown = view->ViewRect();
  const Rect at = ToCanvas(focus.object(), ScreenRectOf(focus));
  if (Inside(at, shown)) return;
  FocusStop nearest;
  float best = std::numeric_limits<float>::max();
  for (const FocusStop& stop : Candidates()) {
    if (ScrollViewAround(stop.object()) != view) continue;
    const Rect r = ToCanvas(stop.object(), ScreenRectOf(stop));
    // Only stops wholly in view qualify, compared by height alone. With the old focus at y 900 and
    // stops at 550 and 300, the distances are 350 and 600, so the one at 550 gets it. If none
    // qualifies, the focus stays where it is, out of sight.
    if (!Inside(r, shown)) continue;
    if (float d = std::abs(Centre(r).y - Centre(at).y); d < best) best = d, nearest = stop;
  }
  if (nearest) FocusOn(nearest);
}

}  // namespace Engine
