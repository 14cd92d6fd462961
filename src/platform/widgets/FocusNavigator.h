// Keyboard focus for the UI of one Host: which control the keys act on, the ring drawn around
// it, and what each key does.
//
// Focusable: a navigable, interactable widget that takes clicks (Button, Toggle, Dropdown) which
// a tap at its centre would reach now, so nothing on a page behind a popup, under a full-screen
// ad or off the screen; or one in the content of a scroll view that a tap would reach (it is
// scrolled into view when it gets the focus). Each link of a rich text whose object takes clicks
// (a link checker) is a focus stop of its own, reached at the middle of its first line.
//
// Keys (EventSystem::KeyDown hands them over at the Input stage):
//   Tab, Shift+Tab    the next / previous focusable control in reading order (rows top to
//                     bottom, left to right within a row; a scroll view's controls together, in
//                     their own order), wrapping around.
//   Up, Down, Left, Right  the nearest focusable control that way; Left and Right turn the pages
//                     of a pager in front instead, through its buttons as a tap would.
//   Return, space     a tap at the focused control's centre, handled at once by the event
//                     system, so every rule of taps holds (screens ignore it mid-transition,
//                     with two fingers down, ...).
//   Home, End, PageUp, PageDown  scroll the scroll view around the focus, else the largest one
//                     in front: to its top, to its end, nine tenths of a view up or down.
//   Escape            the back key (the event system raises it); the focus stays.
// A key that finds no focusable control focused only puts the focus on the front's main control
// (its `focusFirst` control, else the first control in a scroll view, as a list's first entry,
// else the first in reading order); scrolling keys scroll as well.
//
// The ring shows while the keyboard is in use (from a key until the next press or wheel turn) and
// a control is focused. While the keyboard is in use the focus is checked every frame: a control
// that a popup or an ad now covers is remembered and gets the focus back once uncovered; one
// whose page went away gives it to the main control of what came; one made non-interactable on
// a page that stays gives it to its nearest neighbour. A page that slides in shows its controls
// one after the other, so for a second after such a choice the focus follows the page's main
// control (or the uncovered one) as it arrives, unless a key moves it first. A press puts the
// focus (unseen) on the control pressed, so the next key goes on from there.
//
// Made for a host on first use (FocusNavigator::For(host)); main thread only.
//
//   auto& focus = FocusNavigator::For(host);
//   EventSystem::For(host).KeyDown({Key::Tab});  host.RunFrame();
//   if (focus.RingVisible()) ... focus.Focused().object()->Path() ...
#pragma once

#include <memory>
#include <vector>

#include "platform/host/Host.h"
#include "platform/host/Math.h"
#include "platform/host/Object.h"
#include "platform/widgets/Keys.h"

namespace Engine {

class Component;
class EventSystem;
class ScrollRect;
class ScrollSnap;
class Selectable;

// A place the focus can be: a widget (link < 0), or link `link` of the Text `control`.
struct FocusStop {
  Component* control = nullptr;
  int link = -1;
  GameObject* object() const;
  explicit operator bool() const { return control != nullptr; }
  friend bool operator==(const FocusStop&, const FocusStop&) = default;
};

class FocusNavigator {
 public:
  explicit FocusNavigator(Host& host);
  void Install(Host& host, const std::shared_ptr<FocusNavigator>& self);

  static FocusNavigator& For(Host& host);
  // The host's navigator if one has been made, else null (drawing asks without making one).
  static FocusNavigator* Find(const Host& host);

  // --- the event system's calls, at the Input stage
  void HandleKey(KeyPress key, EventSystem& events);
  // A press (on `pressed`, may be null) or a wheel turn: the pointer is in use.
  void PointerUsed(GameObject* pressed);

  FocusStop Focused() const;
  // The focused widget; null when nothing or a link has the focus.
  Selectable* focused() const;
  bool KeyboardInUse() const { return keyboard_; }
  // Whether the ring is drawn: the keyboard is in use and the focused control was focusable when
  // last checked (by a key or the frame's check).
  bool RingVisible() const { return keyboard_ && ringOn_ && focused_.Get(); }

  bool CanFocus(const FocusStop& stop) const;
  // The focus stops now, in Tab order.
  std::vector<FocusStop> Candidates() const;
  // Where a stop is on the screen (y-up pixels): a widget's rectangle, a link's first line.
  static Rect ScreenRectOf(const FocusStop& stop);
  // The stop a page's focus starts on, among candidates (empty when there are none).
  static FocusStop MainControl(const std::vector<FocusStop>& candidates);

  // The frame's check of the focus (see above); the Animate stage runs it.
  void Validate();

 private:
  void Recover();
  // The control the focus goes to among candidates: the latest covered one that is uncovered
  // now, else the main control.
  FocusStop Preferred(const std::vector<FocusStop>& candidates);
  void FocusOn(const FocusStop& stop);
  void MoveInOrder(int step);
  void MoveToward(Vector2 direction);
  void Activate(const FocusStop& stop, EventSystem& events);
  bool TurnPager(int step, EventSystem& events);
  void Scroll(Key key);
  ScrollRect* FrontScrollView() const;
  ScrollSnap* FrontPager() const;
  bool Reachable(const GameObject* object) const;
  bool ReachableOrScrolled(const FocusStop& stop) const;

  Host& host_;
  Ref<Component> focused_;
  int focusedLink_ = -1;
  bool keyboard_ = false;
  bool ringOn_ = false;
  // Controls that lost the focus by being covered, the latest last.
  struct Kept {
    Ref<Component> control;
    int link = -1;
    FocusStop Get() const { return {control.Get(), control.Get() ? link : -1}; }
  };
  std::vector<Kept> covered_;
  // Chosen for the user rather than by them, while what came may still be arriving.
  bool provisional_ = false;
  double provisionalUntil_ = 0;
  // Longer than a page's exit and entrance together.
  static constexpr double kSettleSeconds = 1.0;
};

}  // namespace Engine
