#include "packs/PackResultPopup.h"

#include "core/Contracts/ISoundsManager.h"
#include "packs/IPackWindows.h"
#include "packs/PackTexts.h"
#include "platform/host/Input.h"

namespace Quillfen {

void PackResultPopup::OnCreate() {
  BasePopup::OnCreate();
  if (okBtn)
    okBtn->onClick.AddListener(this, [this] {
      if (Engine::Input::touchCount() > 1 || IsButtonsBlocked()) return;
      OnCloseEvent();
    });
}

void PackResultPopup::OnDestroy() {
  BasePopup::OnDestroy();
  if (okBtn) okBtn->onClick.RemoveAllListeners();
}

void PackResultPopup::SetResult(bool ok, const std::string& message) {
  if (titleText) titleText->SetText(PackTexts::Phrase(ok ? "pack_result_done" : "pack_result_failed"));
  if (messageText) messageText->SetText(message);
}

void PackResultPopup::OnCloseEvent() {
  // The close button takes no press while the screen slides in or out, as its other buttons.
  if (IsButtonsBlocked()) return;
  BasePopup::OnCloseEvent();
  if (auto* windows = IPackWindows::Find()) windows->HideResultPopup();
}

}  // namespace Quillfen
