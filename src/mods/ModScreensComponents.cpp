#include "mods/ModScreensComponents.h"

#include "mods/DescriptionPopup.h"
#include "mods/InstallMinecraftPopup.h"
#include "mods/ModSelectionMenu.h"
#include "mods/ModSelectionScrollItem.h"
#include "mods/SaveResultPopup.h"
#include "mods/SupportedVersionsPopup.h"

namespace Quillfen {

void RegisterModScreenComponents(Engine::TypeRegistry& registry) {
  registry.Register<ModSelectionMenu>();
  registry.Register<ModSelectionScrollItem>();
  registry.Register<DescriptionPopup>();
  registry.Register<SupportedVersionsPopup>();
  registry.Register<SaveResultPopup>();
  registry.Register<InstallMinecraftPopup>();
}

}  // namespace Quillfen
