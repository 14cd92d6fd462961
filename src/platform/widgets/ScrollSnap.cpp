#include "platform/widgets/ScrollSnap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/host/GameObject.h"
#include "platform/host/Host.h"

namespace Engine {

RectTransform* ScrollSnap::viewport() const {
  if (RectTransform* v = viewport_.Get()) return v;
  return gameObject() ? RectTransform::Of(gameObject()) : nullptr;
}

void ScrollSnap::SetContent(RectTransform* content) {
  content_ = content;
  laidOutGeneration_ = 0;
  if (isActiveAndEnabled()) GoToPanel(target_, false);
}

int ScrollSnap::NumberOfPanels() const {
  RectTransform* c = content_.Get();
  if (!c) return 0;
  int n = 0;
  for (const auto& child : c->gameObject()->children())
    if (!child->IsDestroyed() && child->activeSelf()) ++n;
  return n;
}

float ScrollSnap::PanelPitch() const {
  RectTransform* v = viewport();
  return (v ? v->CanvasRect().width : 0) + spacing_;
}

void ScrollSnap::LayoutPanels() {
  RectTransform* c = content_.Get();
  RectTransform* v = viewport();
  if (!c || !v) return;
  Rect view = v->CanvasRect();
  float pitch = view.width + spacing_;
  c->SetAnchors({0, 0}, {1, 1});
  c->SetPivot({0.5f, 0.5f});
  c->SetSizeDelta({0, 0});
  c->SetAnchoredPosition({c->anchoredPosition().x, 0});
  int i = 0;
  for (const auto& child : c->gameObject()->children()) {
    if (child->IsDestroyed() || !child->activeSelf()) continue;
    RectTransform* panel = RectTransform::Of(child.get());
    panel->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    panel->SetPivot({0.5f, 0.5f});
    panel->SetSizeDelta({view.width, view.height});
    panel->SetAnchoredPosition({i * pitch, 0});
    ++i;
  }
  laidOutGeneration_ = RectTransform::Generation();
}

void ScrollSnap::GoToPanel(int index, bool animate) {
  RectTransform* c = content_.Get();
  int n = NumberOfPanels();
  if (!c || n == 0) return;
  index = std::clamp(index, 0, n - 1);
  LayoutPanels();
  float to = -index * PanelPitch();
  target_ = index;
  dragging_ = false;
  if (!animate || snapDuration_ <= 0 || !isActiveAndEnabled()) {
    c->SetAnchoredPosition({to, 0});
    Arrive();
    return;
  }
  if (!snapping_ && centred_ == index && c->anchoredPosition().x == to) return;
  snapping_ = true;
  snapFrom_ = c->anchoredPosition().x;
  snapTo_ = to;
  snapTime_ = 0;
}

void ScrollSnap::Arrive() {
  snapping_ = false;
  int previous = centred_;
  centred_ = target_;
  if (previous != centred_) onPanelCentered.Invoke(centred_, previous);
}

void ScrollSnap::SetButtons(Button* previous, Button* next) {
  UnwireButtons();
  previousButton_ = previous;
  nextButton_ = next;
  if (IsCreated()) WireButtons();
}

void ScrollSnap::WireButtons() {
  if (Button* b = previousButton_.Get()) {
    b->onClick.AddListener(this, [this] { PreviousPanel(); });
    wiredPrevious_ = b;
  }
  if (Button* b = nextButton_.Get()) {
    b->onClick.AddListener(this, [this] { NextPanel(); });
    wiredNext_ = b;
  }
}

void ScrollSnap::UnwireButtons() {
  if (Button* b = wiredPrevious_.Get()) b->onClick.RemoveListener(this);
  if (Button* b = wiredNext_.Get()) b->onClick.RemoveListener(this);
  wiredPrevious_ = nullptr;
  wiredNext_ = nullptr;
}

void ScrollSnap::OnCreate() {
  WireButtons();
  int n = NumberOfPanels();
  target_ = centred_ = n > 0 ? std::clamp(startingPanel_, 0, n - 1) : 0;
}

void ScrollSnap::OnEnable() {
  if (RectTransform* v = viewport()) {
    v->AddClipRequest();
    clipped_ = v;
  }
  LayoutPanels();
  if (RectTransform* c = content_.Get()) c->SetAnchoredPosition({-centred_ * PanelPitch(), 0});
  target_ = centred_;
}

void ScrollSnap::OnDisable() {
  if (RectTransform* v = clipped_.Get()) v->RemoveClipRequest();
  clipped_ = nullptr;
  dragging_ = false;
  if (snapping_) {
    if (RectTransform* c = content_.Get()) c->SetAnchoredPosition({snapTo_, 0});
    // A pager that goes (the app closing mid-slide) arrives without a word: the listeners' own
    // widgets may be gone before it.
    if (IsBeingDestroyed()) {
      snapping_ = false;
      centred_ = target_;
    } else {
      Arrive();
    }
  }
}

void ScrollSnap::OnDestroy() { UnwireButtons(); }

void ScrollSnap::OnFrame() {
  RectTransform* c = content_.Get();
  if (!c) return;
  if (snapping_) {
    snapTime_ += Time::deltaTime();
    float t = std::min(1.f, snapTime_ / snapDuration_);
    float e = 1 - (1 - t) * (1 - t) * (1 - t);
    c->SetAnchoredPosition({t >= 1 ? snapTo_ : snapFrom_ + (snapTo_ - snapFrom_) * e, 0});
    if (t >= 1) Arrive();
  } else if (!dragging_ && RectTransform::Generation() != laidOutGeneration_) {
    // The viewport may have been resized: keep the panels one viewport wide and centred.
    LayoutPanels();
    float to = -centred_ * PanelPitch();
    if (c->anchoredPosition().x != to) c->SetAnchoredPosition({to, 0});
    laidOutGeneration_ = RectTransform::Generation();
  }
}

bool ScrollSnap::AcceptsDrag(Vector2 d) const { return std::abs(d.x) > std::abs(d.y); }

void ScrollSnap::OnBeginDrag(const PointerEventData& event) {
  RectTransform* c = content_.Get();
  if (!c || !isActiveAndEnabled() || NumberOfPanels() == 0) return;
  dragging_ = true;
  snapping_ = false;
  dragStartPointer_ = RectTransform::MappingOf(gameObject()).ToCanvas(event.pressPosition).x;
  dragStartContent_ = c->anchoredPosition().x;
  dragStartTime_ = Time::time();
}

void ScrollSnap::OnDrag(const PointerEventData& event) {
  RectTransform* c = content_.Get();
  if (!dragging_ || !c) return;
  float pitch = PanelPitch();
  float x = dragStartContent_ + (RectTransform::MappingOf(gameObject()).ToCanvas(event.position).x - dragStartPointer_);
  // A little give past the first and last panels.
  float lo = -(NumberOfPanels() - 1) * pitch - pitch * 0.25f, hi = pitch * 0.25f;
  c->SetAnchoredPosition({std::clamp(x, lo, hi), 0});
}

void ScrollSnap::OnEndDrag(const PointerEventData& event) {
  if (!dragging_) return;
  dragging_ = false;
  float pitch = PanelPitch();
  float moved = RectTransform::MappingOf(gameObject()).ToCanvas(event.position).x - dragStartPointer_;
  double seconds = Time::time() - dragStartTime_;
  bool far = std::abs(moved) > swipeThreshold_ * pitch;
  // A flick: fast, and more than a twitch.
  bool flick = std::abs(moved) > 0.03f * pitch && (seconds <= 0 || std::abs(moved) / seconds > 1.5 * pitch);
  int next = target_;
  if (far || flick) next += moved < 0 ? 1 : -1;
  GoToPanel(next);
}

}  // namespace Engine
