#include "packs/ConfirmPopup.h"

#include "core/Contracts/ISoundsManager.h"
#include "packs/IPackWindows.h"
#include "platform/host/Input.h"

namespace Quillfen {

void ConfirmPopup::OnCreate() {
  BasePopup::OnCreate();
  if (yesBtn) yesBtn->onClick.AddListener(this, [this] { OnYes(); });
  if (noBtn)
    noBtn->onClick.AddListener(this, [this] {
      if (Engine::Input::touchCount() > 1 || IsButtonsBlocked()) return;
      OnCloseEvent();
    });
}

void ConfirmPopup::OnDestroy() {
  BasePopup::OnDestroy();
  if (yesBtn) yesBtn->onClick.RemoveAllListeners();
  if (noBtn) noBtn->onClick.RemoveAllListeners();
}

void ConfirmPopup::Ask(const std::string& message, std::function<void()> onYes) {
  if (messageText) messageText->SetText(message);
  onYes_ = std::move(onYes);
}

void ConfirmPopup::OnYes() {
  if (Engine::Input::touchCount() > 1 || IsButtonsBlocked()) return;
  soundsManager->PlayClick();
  // Taken first: the action may ask again through this very popup.
  auto action = std::move(onYes_);
  onYes_ = nullptr;
  if (auto* windows = IPackWindows::Find()) windows->HideConfirmPopup();
  if (action) action();
}

void ConfirmPopup::OnCloseEvent() {
  // The close button takes no press while the screen slides in or out, as its other buttons.
  if (IsButtonsBlocked()) return;
  BasePopup::OnCloseEvent();
  onYes_ = nullptr;
  if (auto* windows = IPackWindows::Find()) windows->HideConfirmPopup();
}

}  // namespace Quillfen
