// Confirms an install: shows which game versions the mod supports (with the version warning
// unless the mod turns it off) and, on OK, starts one of the installer bridge's two paths.
//
// The automatic path hides this popup and hands the copied file to the content opener. The
// manual path shows the saving popup over this one and, 0.1 s later (so that the saving popup is
// drawn before the bridge's blocking copy), hands the copy to the game plugin; the application
// core then replaces the saving popup with the result. The window manager stores the model and
// calls SetTranslation each time it shows the popup. Main thread only.
#pragma once

#include "core/Contracts/SupportedVersionsPopupModel.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"
#include "ui/BasePopup.h"

namespace Quillfen {

class SupportedVersionsPopup : public BasePopup {
 public:
  static constexpr float kManualInstallDelay = 0.1f;

  static void Describe(Engine::FieldBuilder<SupportedVersionsPopup>& f) {
    f.Inherit<BasePopup>()
        .Field("okButton", &SupportedVersionsPopup::okButton)
        .Field("cancelButton", &SupportedVersionsPopup::cancelButton)
        .Field("supportedVersionsText", &SupportedVersionsPopup::supportedVersionsText);
  }

  void SetPopupData(SupportedVersionsPopupModel model) { popupModel = model; }
  const SupportedVersionsPopupModel& PopupData() const { return popupModel; }
  // Builds the text from the stored model in the current language; it is not rebuilt when the
  // language changes while the popup is open.
  void SetTranslation();
  // No touch-count or blocked check and no click: the popup reacts to every OK.
  void OnOkButtonClick();
  void OnCloseEvent() override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Engine::Ref<Engine::Button> okButton;
  Engine::Ref<Engine::Button> cancelButton;
  Engine::Ref<Engine::Text> supportedVersionsText;
  SupportedVersionsPopupModel popupModel;
};

}  // namespace Quillfen
