// The base of the widgets a user operates (Button, Toggle, Slider, Scrollbar, Dropdown): the
// interactable flag, and a state colour put on a target graphic (normal, pressed, disabled).
//
// Keyboard focus (FocusNavigator): a widget that takes clicks is in the Tab order unless
// `navigable` is off (an ad strip, a list's tap-outside-to-close blocker); `focusFirst` marks the
// control a page's focus starts on (its main button) when it opens while the keyboard is in use.
//
// IsInteractable() is what handlers check: the widget's own flag, every InputGroup above it, and
// the widget being active and enabled. The target graphic is the Graphic on the same object when
// none is authored. Derived classes that override OnCreate, OnEnable, OnDisable, OnPointerDown
// or OnPointerUp call the Selectable version first. Main thread only.
#pragma once

#include "platform/host/Component.h"
#include "platform/host/Object.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/widgets/Graphic.h"
#include "platform/widgets/PointerEvents.h"

namespace Engine {

class Selectable : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
 public:
  static void Describe(FieldBuilder<Selectable>& f) {
    f.Field("interactable", &Selectable::interactable_)
        .Field("targetGraphic", &Selectable::targetGraphic_)
        .Field("normalColor", &Selectable::normalColor_)
        .Field("pressedColor", &Selectable::pressedColor_)
        .Field("disabledColor", &Selectable::disabledColor_)
        .Field("navigable", &Selectable::navigable_)
        .Field("focusFirst", &Selectable::focusFirst_);
  }

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  bool IsInteractable() const;
  bool IsPressed() const { return pressed_; }

  bool navigable() const { return navigable_; }
  void SetNavigable(bool on) { navigable_ = on; }
  bool focusFirst() const { return focusFirst_; }
  void SetFocusFirst(bool on) { focusFirst_ = on; }

  Graphic* targetGraphic() const { return targetGraphic_.Get(); }
  void SetTargetGraphic(Graphic* g);

  // Puts the colour of the current state on the target graphic.
  void RefreshTint();

  void OnPointerDown(const PointerEventData& event) override;
  void OnPointerUp(const PointerEventData& event) override;

 protected:
  void OnCreate() override;
  void OnEnable() override { RefreshTint(); }
  void OnDisable() override;

  bool interactable_ = true;
  Ref<Graphic> targetGraphic_;
  Color normalColor_{1, 1, 1, 1};
  Color pressedColor_{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor_{0.78f, 0.78f, 0.78f, 0.5f};
  bool pressed_ = false;
  bool navigable_ = true;
  bool focusFirst_ = false;
};

}  // namespace Engine
