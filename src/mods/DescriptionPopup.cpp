#include "mods/DescriptionPopup.h"

#include "core/Contracts/SupportedVersionsPopupModel.h"
#include "localization/LanguagePopup.h"
#include "platform/host/Input.h"

namespace Quillfen {

void DescriptionPopup::OnCreate() {
  BasePopup::OnCreate();
  Language::LanguagePopup::OnLanguageChanged.AddListener(this, [this] { OnLanguageChanged(); });
  if (installModAutoButton) installModAutoButton->onClick.AddListener(this, [this] { InstallApp(); });
  if (installModManuallyButton) installModManuallyButton->onClick.AddListener(this, [this] { InstallAppManually(); });
  if (scrollSnap)
    scrollSnap->onPanelCentered.AddListener(this, [this](int current, int previous) { OnPanelChanged(current, previous); });
}

void DescriptionPopup::OnFirstFrame() {
  BasePopup::OnFirstFrame();
  if (previousButton) previousButton->SetInteractable(false);
}

void DescriptionPopup::OnDestroy() {
  BasePopup::OnDestroy();
  Language::LanguagePopup::OnLanguageChanged.RemoveListener(this);
  if (installModAutoButton) installModAutoButton->onClick.RemoveAllListeners();
  if (installModManuallyButton) installModManuallyButton->onClick.RemoveAllListeners();
  if (scrollSnap) scrollSnap->onPanelCentered.RemoveAllListeners();
}

void DescriptionPopup::InstallApp() { Install(true); }

void DescriptionPopup::InstallAppManually() { Install(false); }

void DescriptionPopup::Install(bool isAuto) {
  if (Engine::Input::touchCount() >= 2 || IsButtonsBlocked()) return;
  soundsManager->PlayClick();
  SupportedVersionsPopupModel model;
  model.isAuto = isAuto;
  model.targetId = id;
  model.versionWarningDisabled = versionWarningDisabled;
  windowsManager->ShowSupportedVersionsPopup(model);
}

void DescriptionPopup::OnPanelChanged(int current, int) {
  previousButton->SetInteractable(current != 0);
  nextButton->SetInteractable(current != scrollSnap->NumberOfPanels() - 1);
}

void DescriptionPopup::OnLanguageChanged() { contentLayout->SetLayoutVertical(); }

void DescriptionPopup::OnCloseEvent() {
  BasePopup::OnCloseEvent();
  windowsManager->HideDescriptionScreen();
}

}  // namespace Quillfen
