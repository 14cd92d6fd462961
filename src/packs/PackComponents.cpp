/*
 * Adds the component types of the pack screens, popups, badge and button to the registry it is
 * given; a new pack component that scene files name needs its own line here.
 */
#include "packs/PackComponents.h"

#include "packs/ConfirmPopup.h"
#include "packs/FolderChoiceButton.h"
#include "packs/InstalledBadge.h"
#include "packs/MyPacksScreen.h"
#include "packs/PackDetailsScreen.h"
#include "packs/PackResultPopup.h"
#include "packs/WorldPickerPopup.h"

namespace Quillfen {

void RegisterPackComponents(Engine::TypeRegistry& registry) {
  registry.Register<MyPacksScreen>();
  registry.Register<PackDetailsScreen>();
  registry.Register<ConfirmPopup>();
  registry.Register<WorldPickerPopup>();
  registry.Register<PackResultPopup>();
  registry.Register<InstalledBadge>();
  registry.Register<FolderChoiceButton>();
}

}  // namespace Quillfen
