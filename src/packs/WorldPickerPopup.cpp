/*
 * Fills a reusable list of rows with worlds and reports one pick to the caller. Row i always shows
 * worlds_[i], so SetWorlds trims or adds rows to match and rewrites their texts. The action is
 * used up by a pick or dropped on closing, so SetWorlds must supply it again for each use.
 */
#include "packs/WorldPickerPopup.h"

#include "core/Contracts/ISoundsManager.h"
#include "packs/IPackWindows.h"
#include "packs/PackTexts.h"
#include "platform/host/Input.h"

namespace Quillfen {

void WorldPickerPopup::SetWorlds(const std::vector<PackWorld>& worlds, std::function<void(const std::string&)> onPick) {
  worlds_ = worlds;
  onPick_ = std::move(onPick);
  while (rows_.size() > worlds_.size()) {
    Engine::Host::Current().DestroyImmediate(rows_.back().object);
    rows_.pop_back();
  }
  for (std::size_t i = 0; i < worlds_.size(); ++i) {
    if (i >= rows_.size()) {
      PackEntryView view = PackEntryBuilder::Make(content->gameObject(), "world" + std::to_string(i + 1), false);
      // Captures the index, not the world, so a reused row picks whatever world it shows now.
      view.button->onClick.AddListener(this, [this, i] { OnPick(i); });
      PackEntryBuilder::SetPicture(view, Engine::PackKind::World, {});
      rows_.push_back(view);
    }
    rows_[i].name->SetText(worlds_[i].name);
    rows_[i].detail->SetText(worlds_[i].folderName);
  }
}

void WorldPickerPopup::OnPick(std::size_t index) {
  if (Engine::Input::touchCount() > 1 || IsButtonsBlocked() || index >= worlds_.size()) return;
  soundsManager->PlayClick();
  // Action and folder are taken into locals first: hiding the popup, or an action that calls
  // SetWorlds again, may replace both members.
  auto action = std::move(onPick_);
  onPick_ = nullptr;
  std::string folder = worlds_[index].folderName;
  if (auto* windows = IPackWindows::Find()) windows->HideWorldPickerPopup();
  if (action) action(folder);
}

void WorldPickerPopup::OnCloseEvent() {
  // The close button takes no press while the screen slides in or out, as its other buttons.
  if (IsButtonsBlocked()) return;
  BasePopup::OnCloseEvent();
  onPick_ = nullptr;
  if (auto* windows = IPackWindows::Find()) windows->HideWorldPickerPopup();
}

}  // namespace Quillfen
