#include "mods/InstallMinecraftPopup.h"

namespace Quillfen {

void InstallMinecraftPopup::OnCreate() {
  BasePopup::OnCreate();
  if (background) background->onClick.AddListener(this, [this] { OnCloseEvent(); });
}

void InstallMinecraftPopup::OnDestroy() {
  BasePopup::OnDestroy();
  if (background) background->onClick.RemoveAllListeners();
}

void InstallMinecraftPopup::OnCloseEvent() {
  BasePopup::OnCloseEvent();
  windowsManager->HideInstallMinecraftPopup();
}

}  // namespace Quillfen
