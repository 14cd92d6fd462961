#include "ui/UiPage.h"

#include "core/ServiceLocator/ServiceLocatorManager.h"
#include "core/UiPageController.h"
#include "platform/host/Host.h"
#include "platform/host/Input.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/RectTransform.h"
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
  // The page a press brings back is in front within the same frame: it must not take that
  // press again.
  if (!Engine::Input::backKeyDown() || !hideIsByEscape || broughtBackInFrame == Engine::Time::frameCount() ||
      !IsInFront())
    return;
  if (UiPage* target = hide.Get()) target->broughtBackInFrame = Engine::Time::frameCount();
  Back();
}

void UiPage::BlockInput() {
  if (Engine::InputGroup* group = Group()) group->SetInteractable(false);
}

bool UiPage::IsInFront() const {
  const Engine::GameObject* go = gameObject();
  if (!go->activeInHierarchy()) return false;
  if (Engine::InputGroup* group = Group(); group && !group->interactable()) return false;
  if (dynamic_cast<UiPageController*>(uiPageController.Get())) {
    if (LatestPageUp() != this) return false;
  } else if (UiPageController::ActiveNow().Get() != this) {
    return false;
  }
  return !IsCovered();
}

UiPage* UiPage::LatestPageUp() const {
  // ActiveNow may name a page that is hidden by now (the result popup's close drops the entry
  // that its Back added); the page in front is the latest of the history still up.
  auto* controller = dynamic_cast<UiPageController*>(uiPageController.Get());
  if (!controller) return nullptr;
  const auto& history = controller->History();
  for (auto it = history.rbegin(); it != history.rend(); ++it)
    if (UiPage* page = it->Get(); page && page->gameObject()->activeInHierarchy()) return page;
  return nullptr;
}

bool UiPage::IsCovered() const {
  const Engine::GameObject* go = gameObject();
  if (!Engine::RectTransform::RootCanvasOf(go)) return false;
  Engine::Rect r = Engine::RectTransform::ScreenRectOf(go);
  if (r.width <= 0 || r.height <= 0) return false;
  Engine::EventSystem::Hit hit = Engine::EventSystem::Current().Raycast(r.Center());
  if (!hit.object || hit.object->IsWithin(go)) return false;
  // A hit on a page this one was shown over lies below it.
  int steps = 0;
  for (const UiPage* below = hide.Get(); below && below != this && steps < 64; below = below->hide.Get(), ++steps)
    if (hit.object->IsWithin(below->gameObject())) return false;
  return true;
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
  // The page being left is the one in front: a hidden ActiveNow would become the back target and
  // come back, stale, when this page closes.
  if (previous && !previous->gameObject()->activeInHierarchy())
    if (UiPage* up = LatestPageUp()) previous = Engine::Ref<UiPage>(up);
  if (withoutHide) {
    ShowSteps(previous, true);
    return;
  }
  if (!previous) throw Engine::NullReferenceException("ShowThis: there is no active page to leave");
  // A page brought back in this very frame has not been drawn yet: playing its way out would
  // leave the screen without it and without this one until the animation ends (the versions
  // popup between the saving popup and the install result). It goes at once instead.
  if (previous->shownAgainInFrame == Engine::Time::frameCount()) {
    ShowSteps(previous, false);
    return;
  }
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
  shownAgainInFrame = Engine::Time::frameCount();
  Show();
  if (content) content->ToStart();
  PlayShowAnimation();
  uiPageController->Show(Engine::Ref<UiPage>(this));
}

void UiPage::ShowActive() {
  if (UiPageController::ActiveNow().Get() == this) {
    if (Engine::InputGroup* group = Group()) group->SetInteractable(true);
  } else {
    Hide();
  }
}

void UiPage::ShowOperation() {
  if (content) content->ToStart();
  PlayShowAnimation();
}

void UiPage::Show() {
  if (Engine::InputGroup* group = Group()) group->SetInteractable(true);
  gameObject()->SetActive(true);
}
void UiPage::Hide() { gameObject()->SetActive(false); }

}  // namespace Quillfen
