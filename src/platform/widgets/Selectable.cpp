#include "platform/widgets/Selectable.h"

#include "platform/host/GameObject.h"
#include "platform/widgets/InputGroup.h"

namespace Engine {

void Selectable::OnCreate() {
  if (!targetGraphic_) targetGraphic_ = gameObject()->GetComponent<Graphic>();
}

void Selectable::OnDisable() {
  pressed_ = false;
  if (Graphic* g = targetGraphic_.Get()) g->SetTint(normalColor_);
}

void Selectable::SetInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  if (!on) pressed_ = false;
  RefreshTint();
}

bool Selectable::IsInteractable() const {
  return interactable_ && isActiveAndEnabled() && InputGroup::AllowsInteraction(gameObject());
}

void Selectable::SetTargetGraphic(Graphic* g) {
  if (Graphic* old = targetGraphic_.Get(); old && old != g) old->SetTint({1, 1, 1, 1});
  targetGraphic_ = g;
  RefreshTint();
}

void Selectable::RefreshTint() {
  Graphic* g = targetGraphic_.Get();
  if (!g) return;
  if (!IsInteractable()) g->SetTint(disabledColor_);
  else g->SetTint(pressed_ ? pressedColor_ : normalColor_);
}

void Selectable::OnPointerDown(const PointerEventData&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  RefreshTint();
}

void Selectable::OnPointerUp(const PointerEventData&) {
  pressed_ = false;
  RefreshTint();
}

}  // namespace Engine
