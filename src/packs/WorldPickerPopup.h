// The world picker: one row per world (world1 ... worldN, by name), over the current page. A
// tap on a row closes the popup and hands the world's folder name to the action it was given;
// the close button and the back key only close it. Rows ignore taps with two or more fingers on
// the screen and while the popup animates. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "packs/PackEntryBuilder.h"
#include "packs/PackInventory.h"
#include "platform/widgets/RectTransform.h"
#include "ui/BasePopup.h"

namespace Quillfen {

class WorldPickerPopup : public BasePopup {
 public:
  static void Describe(Engine::FieldBuilder<WorldPickerPopup>& f) {
    f.Inherit<BasePopup>().Field("content", &WorldPickerPopup::content);
  }

  void SetWorlds(const std::vector<PackWorld>& worlds, std::function<void(const std::string&)> onPick);
  void OnPick(std::size_t index);
  void OnCloseEvent() override;

 private:
  Engine::Ref<Engine::RectTransform> content;
  std::vector<PackWorld> worlds_;
  std::vector<PackEntryView> rows_;
  std::function<void(const std::string&)> onPick_;
};

}  // namespace Quillfen
