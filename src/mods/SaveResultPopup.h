// Shows the outcome of an install through the game plugin: the success text with the OK
// button, or the failure text without it. None shows the popup as it was left.
//
// Only okBtn is wired; the base close button is left to the authored scene, so after a failure
// the page's back key (or a control the scene wires) is the way out. OK hides this popup and
// drops the history entry that going back appended. Main thread only.
#pragma once

#include "core/Contracts/SaveStatus.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"
#include "ui/BasePopup.h"

namespace Quillfen {

class SaveResultPopup : public BasePopup {
 public:
  static void Describe(Engine::FieldBuilder<SaveResultPopup>& f) {
    f.Inherit<BasePopup>().Field("resultText", &SaveResultPopup::resultText).Field("okBtn", &SaveResultPopup::okBtn);
  }

  void SetSavingResultText(SaveStatus status);
  // Shows the OK button after a success, hides it after a failure.
  void SetButtonStates(bool isSuccessful);
  void OnCloseEvent() override;

 protected:
  // The base's creation and destruction steps are not run.
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Engine::Ref<Engine::Text> resultText;
  Engine::Ref<Engine::Button> okBtn;
};

}  // namespace Quillfen
