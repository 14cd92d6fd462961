// Navigation: screens never show or hide each other; they ask the window manager.
// Callbacks may be empty. Main thread only.
#pragma once

#include <functional>

#include "core/Contracts/SaveStatus.h"
#include "core/Contracts/SupportedVersionsPopupModel.h"

namespace Quillfen {

class IWindowsManager {
 public:
  using Callback = std::function<void()>;
  virtual ~IWindowsManager() = default;

  virtual void ShowLanguageScreen() = 0;
  virtual void HideLanguageScreen() = 0;
  virtual void ShowConsentPage() = 0;
  virtual void HideConsentPage() = 0;
  virtual void ShowPolicyScreen(Callback callback) = 0;
  virtual void HidePolicyScreen(bool withCallback) = 0;
  virtual void ShowDescriptionScreen(int id) = 0;
  virtual void HideDescriptionScreen() = 0;
  virtual void ShowStartMenu() = 0;
  virtual void ShowHelpScreen() = 0;
  virtual void HideHelpScreen(bool withAds) = 0;
  virtual void ShowSavingPopup() = 0;
  virtual void HideSavingPopup() = 0;
  virtual void ShowSaveResultPopup(SaveStatus status) = 0;
  virtual void HideSaveResultPopup() = 0;
  virtual void ShowWatchAdPopup() = 0;
  virtual void HideWatchAdPopup() = 0;
  virtual void ShowDisclaimerScreen(Callback callback) = 0;
  virtual void HideDisclaimerScreen(bool withCallback) = 0;
  virtual void ShowInstallMinecraftPopup() = 0;
  virtual void HideInstallMinecraftPopup() = 0;
  virtual void ShowPrevious() = 0;
  virtual void HidePrevious() = 0;
  virtual void ShowSupportedVersionsPopup(SupportedVersionsPopupModel popupModel) = 0;
  virtual void HideSupportedVersionsPopup() = 0;
  virtual void ShowModSelectionMenu() = 0;
  virtual void HideModSelectionMenu() = 0;
};

}  // namespace Quillfen
