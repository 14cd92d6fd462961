// The mod list: one entry per built-in mod, in catalogue order. When the menu is created, entry
// i is given mod id i and its label is filled. Its close button leaves the list. Main thread only.
#pragma once

#include <vector>

#include "mods/ModSelectionScrollItem.h"
#include "ui/BasePopup.h"

namespace Quillfen {

class ModSelectionMenu : public BasePopup {
 public:
  static void Describe(Engine::FieldBuilder<ModSelectionMenu>& f) {
    f.Inherit<BasePopup>().Field("toModDescriptionItems", &ModSelectionMenu::toModDescriptionItems);
  }

  void OnCloseEvent() override;

 protected:
  void OnCreate() override;

 private:
  std::vector<Engine::Ref<ModSelectionScrollItem>> toModDescriptionItems;
};

}  // namespace Quillfen
