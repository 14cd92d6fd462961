// A push button: a click (press and release over it) raises onClick while it is interactable.
// Main thread only.
//
//   closeButton->onClick.AddListener(this, [this] { OnCloseEvent(); });
//   closeButton->onClick.RemoveListener(this);
#pragma once

#include "platform/host/Event.h"
#include "platform/widgets/Selectable.h"

namespace Engine {

class Button : public Selectable, public IPointerClickHandler {
 public:
  static void Describe(FieldBuilder<Button>& f) { f.Inherit<Selectable>(); }

  Event<> onClick;

  // Acts as a click would: raises onClick when the button is interactable.
  void Press();

  void OnPointerClick(const PointerEventData& event) override;
};

}  // namespace Engine
