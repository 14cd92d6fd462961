#include "mods/ModSelectionMenu.h"

namespace Quillfen {

void ModSelectionMenu::OnCreate() {
  BasePopup::OnCreate();
  for (size_t i = 0; i < toModDescriptionItems.size(); ++i) {
    ModSelectionScrollItem& item = *toModDescriptionItems[i];
    item.modId = static_cast<int>(i);
    item.UpdateModNameText();
  }
}

void ModSelectionMenu::OnCloseEvent() {
  BasePopup::OnCloseEvent();
  windowsManager->HideModSelectionMenu();
}

}  // namespace Quillfen
