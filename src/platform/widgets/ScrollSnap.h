// A pager: the active children of a content rectangle are panels side by side, one viewport
// wide; a horizontal swipe, the next/previous buttons or GoToPanel move to another panel with a
// short snap animation. When a snap settles on a panel other than the one centred before,
// onPanelCentered is raised with (current, previous).
//
// A swipe changes page when it moved more than swipeThreshold of the viewport width or was a
// quick flick; otherwise the pager snaps back. The panels are sized to the viewport and placed by
// the pager; the viewport (the pager's own rectangle unless authored) clips them. Main thread only.
//
//   pager->onPanelCentered.AddListener(this, [this](int current, int previous) { ... });
//   pager->GoToPanel(2);
#pragma once

#include "platform/host/Event.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/PointerEvents.h"
#include "platform/widgets/RectTransform.h"

namespace Engine {

class ScrollSnap : public Behaviour, public IDragHandler {
 public:
  static void Describe(FieldBuilder<ScrollSnap>& f) {
    f.Field("content", &ScrollSnap::content_)
        .Field("viewport", &ScrollSnap::viewport_)
        .Field("startingPanel", &ScrollSnap::startingPanel_)
        .Field("previousButton", &ScrollSnap::previousButton_)
        .Field("nextButton", &ScrollSnap::nextButton_)
        .Field("spacing", &ScrollSnap::spacing_)
        .Field("snapDuration", &ScrollSnap::snapDuration_)
        .Field("swipeThreshold", &ScrollSnap::swipeThreshold_);
  }

  Event<int, int> onPanelCentered;  // (current, previous)

  int NumberOfPanels() const;
  // The panel centred, or being snapped to.
  int CurrentPanel() const { return target_; }
  // The panel last centred (differs from CurrentPanel while a snap runs).
  int CenteredPanel() const { return centred_; }
  bool IsSnapping() const { return snapping_; }

  // Clamped to the panels; animate false jumps there at once (and notifies at once).
  void GoToPanel(int index, bool animate = true);
  void NextPanel() { GoToPanel(target_ + 1); }
  void PreviousPanel() { GoToPanel(target_ - 1); }

  RectTransform* content() const { return content_.Get(); }
  void SetContent(RectTransform* content);
  // The buttons that go one panel back and forth (either may be null).
  void SetButtons(Button* previous, Button* next);
  Button* previousButton() const { return previousButton_.Get(); }
  Button* nextButton() const { return nextButton_.Get(); }
  RectTransform* viewport() const;
  float snapDuration() const { return snapDuration_; }
  void SetSnapDuration(float seconds) { snapDuration_ = seconds; }

  bool AcceptsDrag(Vector2 delta) const override;
  void OnBeginDrag(const PointerEventData& event) override;
  void OnDrag(const PointerEventData& event) override;
  void OnEndDrag(const PointerEventData& event) override;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnFrame() override;

 private:
  float PanelPitch() const;  // viewport width plus spacing, canvas units
  void LayoutPanels();
  void Arrive();
  void WireButtons();
  void UnwireButtons();

  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  int startingPanel_ = 0;
  Ref<Button> previousButton_;
  Ref<Button> nextButton_;
  float spacing_ = 0;
  float snapDuration_ = 0.25f;
  float swipeThreshold_ = 0.15f;

  Ref<Button> wiredPrevious_, wiredNext_;
  Ref<RectTransform> clipped_;
  int target_ = 0;
  int centred_ = 0;
  bool snapping_ = false;
  float snapFrom_ = 0, snapTo_ = 0, snapTime_ = 0;
  bool dragging_ = false;
  float dragStartPointer_ = 0, dragStartContent_ = 0;
  double dragStartTime_ = 0;
  std::uint64_t laidOutGeneration_ = 0;
};

}  // namespace Engine
