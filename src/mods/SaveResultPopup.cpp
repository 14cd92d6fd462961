#include "mods/SaveResultPopup.h"

#include "platform/phrases/PhraseTable.h"

namespace Quillfen {

void SaveResultPopup::OnCreate() {
  if (okBtn) okBtn->onClick.AddListener(this, [this] { OnCloseEvent(); });
}

void SaveResultPopup::OnDestroy() {
  if (okBtn) okBtn->onClick.RemoveAllListeners();
}

void SaveResultPopup::SetSavingResultText(SaveStatus status) {
  switch (status) {
    case SaveStatus::Unsuccessful:
      resultText->SetText(Engine::PhraseTable::Shared().GetText("save_unsucc"));
      SetButtonStates(false);
      break;
    case SaveStatus::Successful:
      resultText->SetText(Engine::PhraseTable::Shared().GetText("save_succ"));
      SetButtonStates(true);
      break;
    default:
      break;
  }
}

void SaveResultPopup::SetButtonStates(bool isSuccessful) { okBtn->gameObject()->SetActive(isSuccessful); }

void SaveResultPopup::OnCloseEvent() {
  BasePopup::OnCloseEvent();
  windowsManager->HideSaveResultPopup();
  windowsManager->HidePrevious();
}

}  // namespace Quillfen
