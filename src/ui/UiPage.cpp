#include "ui/UiPage.h"

#include "core/ServiceLocator/ServiceLocatorManager.h"
#include "core/UiPageController.h"
#include "platform/host/Input.h"
#include "ui/BasePopup.h"

using Packages::ServiceLocator::ServiceLocatorManager;

void ContentToUp::ToStart() {
  if (scrollbar) scrollbar->SetValue(valueBasePosition);
}

namespace Quillfen {

void UiPage::OnCreate() {
  if (!GetComponent<Engine::InputGroup>()) gameObject()->AddComponent<Engine::InputGroup>();
}

void UiPage::Initialize() {
  canvas = Engine::Ref<Engine::InputGroup>(GetComponent<Engine::InputGroup>());
  uiPageController = ServiceLocatorManager::Instance().Resolve<IUiPageController>();
}

void UiPage::OnFirstFrame() {
  Initialize();
  if (deactivateIsStart) Hide();
  else uiPageController->Show(Engine::Ref<UiPage>(this));
}

void UiPage::OnFrame() {
  if (Engine::Input::backKeyDown() && hideIsByEscape) Back();
}

BasePopup* UiPage::AnimatedPopup() const {
  BasePopup* popup = GetComponent<BasePopup>();
  return popup && popup->WithAnimation() ? popup : nullptr;
}

void UiPage::PlayShowAnimation() {
  if (BasePopup* popup = AnimatedPopup()) popup->Show();
}

void UiPage::PlayHideAnimation(std::function<void()> continuation) {
  if (BasePopup* popup = AnimatedPopup()) popup->Hide(std::move(continuation));
  else if (continuation) continuation();
}

void UiPage::ShowThis(bool withoutHide) {
  Engine::Ref<UiPage> previous = UiPageController::ActiveNow();
  if (withoutHide) {
    ShowSteps(previous, true);
    return;
  }
  if (!previous) throw Engine::NullReferenceException("ShowThis: there is no active page to leave");
  Engine::Ref<UiPage> self(this);
  previous->PlayHideAnimation([self, previous] {
    if (self) self->ShowSteps(previous, false);
  });
}

void UiPage::ShowSteps(const Engine::Ref<UiPage>& previous, bool withoutHide) {
  uiPageController->Show(Engine::Ref<UiPage>(this));
  if (previous && previous.Get() != this) {
    if (!withoutHide) previous->Hide();
    hide = previous;
  }
  ShowOperation();
  Show();
}

void UiPage::ShowThisDirectly() { Show(); }
void UiPage::HideThis() { Hide(); }

void UiPage::Back() {
  if (!hide) return;
  Hide();
  hide->ShowPrevent();
}

void UiPage::ShowPrevent() {
  Show();
  if (content) content->ToStart();
  PlayShowAnimation();
  uiPageController->Show(Engine::Ref<UiPage>(this));
}

void UiPage::ShowActive() {
  if (UiPageController::ActiveNow().Get() == this) {
    if (canvas) canvas->SetInteractable(true);
  } else {
    Hide();
  }
}

void UiPage::ShowOperation() {
  if (content) content->ToStart();
  PlayShowAnimation();
}

void UiPage::Show() { gameObject()->SetActive(true); }
void UiPage::Hide() { gameObject()->SetActive(false); }

}  // namespace Quillfen
