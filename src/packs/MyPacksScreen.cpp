/*
 * Shows the last inventory read as a scrolling list with a small pool of reused rows. Refresh asks
 * PackLibrary for an inventory, Fill stores the answer and sizes the content, and UpdateTexts has
 * Place give rows to the packs in view. OnFrame starts a postponed read, reports the end of the
 * entrance and places rows again once the list has scrolled. rows_ and shows_ run in parallel:
 * shows_[slot] is the index in inventory_ of the pack that rows_[slot] shows, so they must grow
 * together.
 */
#include "packs/MyPacksScreen.h"

#include <algorithm>

#include "core/Contracts/ISoundsManager.h"
#include "localization/LanguagePopup.h"
#include "packs/FolderChoice.h"
#include "packs/IPackWindows.h"
#include "packs/PackLibrary.h"
#include "packs/PackTexts.h"
#include "platform/host/Host.h"
#include "platform/host/Input.h"

namespace Quillfen {

void MyPacksScreen::OnCreate() {
  BasePopup::OnCreate();
  if (chooseFolderBtn) chooseFolderBtn->onClick.AddListener(this, [this] { ChooseFolder(); });
  Language::LanguagePopup::OnLanguageChanged.AddListener(this, [this] { UpdateTexts(); });
  PackLibrary::Changed().AddListener(this, [this] {
    // A hidden screen skips the read, since OnEnable reads again when it is next shown.
    if (gameObject()->activeInHierarchy()) Refresh();
  });
}

void MyPacksScreen::OnDestroy() {
  BasePopup::OnDestroy();
  if (chooseFolderBtn) chooseFolderBtn->onClick.RemoveAllListeners();
  Language::LanguagePopup::OnLanguageChanged.RemoveListener(this);
  PackLibrary::Changed().RemoveListener(this);
}

void MyPacksScreen::OnEnable() {
  entering_ = true;
  // The screen is also enabled while the scene loads, before the first frame: reading the game's
  // folder then would be start-up work that no frame needs, so it waits for a frame it is up in.
  if (Engine::Host::Current().clock().FrameCount() > 0) {
    Refresh();
  } else {
    readDue_ = true;
    if (loadingText) loadingText->SetActive(!inventory_);
  }
}

void MyPacksScreen::Refresh() {
  if (loadingText) loadingText->SetActive(!inventory_);
  // Numbers the reads so that only the latest one fills the screen: with reads 4 and 5 under way,
  // the answer to 4 finds reading_ at 5 and is dropped.
  std::uint64_t ticket = ++reading_;
  Engine::Ref<MyPacksScreen> self(this);
  PackLibrary::Current().Read([self, ticket](std::shared_ptr<const PackInventory> inventory) {
    if (self && self->reading_ == ticket) self->Fill(std::move(inventory));
  });
}

void MyPacksScreen::Fill(std::shared_ptr<const PackInventory> inventory) {
  inventory_ = std::move(inventory);
  if (loadingText) loadingText->SetActive(false);
  const float stride = PackEntryBuilder::kRowHeight + spacing;
  const std::size_t count = inventory_->packs.size();
  // The last row has no gap below it, hence the subtracted spacing. With padding 24 and spacing
  // 20, three rows need 48 + 3 * (row height + 20) - 20, which is three row heights plus 88.
  float height = count == 0 ? 0 : 2 * padding + static_cast<float>(count) * stride - spacing;
  content->SetSizeWithCurrentAnchors(Engine::RectAxis::Vertical, height);
  UpdateTexts();
}

void MyPacksScreen::OnFrame() {
  if (readDue_) {
    readDue_ = false;
    Refresh();
  }
  // The buttons are blocked while the entrance plays, so the first frame with them free marks its
  // end; entering_ makes the report happen once per showing.
  if (entering_ && !IsButtonsBlocked()) {
    entering_ = false;
    if (auto* windows = IPackWindows::Find()) windows->MyPacksScreenShown();
  }
  // An exact comparison is enough, because Place stores the very value it read from the content.
  if (inventory_ && content->anchoredPosition().y != placedAt_) Place(false);
}

void MyPacksScreen::Place(bool all) {
  const float stride = PackEntryBuilder::kRowHeight + spacing;
  // A list pulled down past its top has a negative offset, which is treated as the top.
  const float offset = std::max(0.f, content->anchoredPosition().y);
  const float viewHeight = viewport ? viewport->rect().height : 1920;
  const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(inventory_->packs.size());
  // One row beyond each edge, so a row is ready before it scrolls in.
  std::ptrdiff_t first = std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>((offset - padding) / stride) - 1);
  // `last` is one past the final row. For example, with a stride of 200, padding 24, a view 1000
  // high and an offset of 500, `first` is 2 - 1 = 1 and `last` is 7 + 2 = 9, so rows 1 to 8 are
  // placed, if there are that many packs.
  std::ptrdiff_t last = std::min<std::ptrdiff_t>(count, static_cast<std::ptrdiff_t>((offset + viewHeight - padding) / stride) + 2);
  placedAt_ = content->anchoredPosition().y;

  // An empty list, or an offset far past the end of a list that has shrunk, gives no rows rather
  // than a negative number.
  std::size_t wanted = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, last - first));
  while (rows_.size() < wanted) {
    std::size_t slot = rows_.size();
    PackEntryView view = PackEntryBuilder::Make(content->gameObject(), "row", true);
    auto* rt = Engine::RectTransform::Of(view.object);
    rt->SetAnchors({0, 1}, {1, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetSizeDelta({-100, PackEntryBuilder::kRowHeight});
    // The listener keeps the slot, not the pack: the row is reused for other packs, so the index
    // is looked up in shows_ at the time of the tap.
    view.button->onClick.AddListener(this, [this, slot] {
      if (slot < shows_.size() && shows_[slot] >= 0) OnEntryTap(static_cast<std::size_t>(shows_[slot]));
    });
    rows_.push_back(view);
    shows_.push_back(-1);
  }
  // Rows that still show a pack in view keep it; the others take the packs left over.
  std::vector<bool> covered(wanted, false);
  std::vector<std::size_t> free;
  for (std::size_t slot = 0; slot < rows_.size(); ++slot) {
    std::ptrdiff_t index = shows_[slot];
    // Each pack in range is covered by one row at most; a second row showing the same index would
    // go to the free ones.
    if (index >= first && index < last && !covered[static_cast<std::size_t>(index - first)]) {
      covered[static_cast<std::size_t>(index - first)] = true;
      if (all) FillRow(rows_[slot], static_cast<std::size_t>(index));
    } else {
      free.push_back(slot);
    }
  }
  std::size_t next = 0;
  for (std::ptrdiff_t index = first; index < last; ++index) {
    if (covered[static_cast<std::size_t>(index - first)]) continue;
    // The free rows cannot run out: there are at least `wanted` rows, and each row that was not
    // freed covers one of the wanted packs.
    std::size_t slot = free[next++];
    shows_[slot] = index;
    FillRow(rows_[slot], static_cast<std::size_t>(index));
  }
  for (; next < free.size(); ++next) {
    shows_[free[next]] = -1;
    rows_[free[next]].object->SetActive(false);
    rows_[free[next]].object->SetName("row");  // scripts find packK only while it is shown
  }
}

void MyPacksScreen::FillRow(PackEntryView& view, std::size_t index) {
  const PackRow& pack = inventory_->packs[index];
  view.object->SetName("pack" + std::to_string(index + 1));
  // Rows hang from the top of the content, so y falls as the index grows: with padding 24, row 0
  // sits at -24 and row 1 one stride lower.
  Engine::RectTransform::Of(view.object)
      ->SetAnchoredPosition({0, -(padding + static_cast<float>(index) * (PackEntryBuilder::kRowHeight + spacing))});
  view.name->SetText(pack.name);
  view.detail->SetText(PackTexts::VersionAndKind(pack));
  view.status->SetText(PackTexts::Status(pack));
  // Green for the statuses Fine and OnInWorlds, red for the others.
  view.status->SetColor(pack.status == Engine::PackStatus::Fine || pack.status == Engine::PackStatus::OnInWorlds
                            ? Engine::Color{0.24f, 0.6f, 0.42f, 1}
                            : Engine::Color{0.78f, 0.25f, 0.16f, 1});
  PackEntryBuilder::SetPicture(view, pack.kind, pack.icon);
  view.object->SetActive(true);
}

void MyPacksScreen::UpdateTexts() {
  if (!inventory_) return;
  // Every row in view is filled again, because the inventory or the language may have changed
  // while the indices stayed the same.
  Place(true);
  bool noFolder = !inventory_->gameFolderFound;
  if (messageText) {
    bool show = noFolder || inventory_->packs.empty();
    messageText->gameObject()->SetActive(show);
    if (show) messageText->SetText(PackTexts::Phrase(noFolder ? "packs_no_game" : "packs_empty"));
  }
  if (chooseFolderBtn) chooseFolderBtn->gameObject()->SetActive(noFolder);
}

bool MyPacksScreen::IgnoresTap() const { return Engine::Input::touchCount() > 1 || IsButtonsBlocked(); }

void MyPacksScreen::OnEntryTap(std::size_t index) {
  // The inventory may be missing or shorter than the caller expects, so the index is checked
  // before use.
  if (IgnoresTap() || !inventory_ || index >= inventory_->packs.size()) return;
  soundsManager->PlayClick();
  if (auto* windows = IPackWindows::Find()) windows->ShowPackDetailsScreen(inventory_->packs[index], inventory_->worlds);
}

void MyPacksScreen::ChooseFolder() {
  if (IgnoresTap()) return;
  soundsManager->PlayClick();
  FolderChoice::Start();
}

void MyPacksScreen::OnCloseEvent() {
  // The close button takes no press while the screen slides in or out, as its other buttons.
  if (IsButtonsBlocked()) return;
  BasePopup::OnCloseEvent();
  if (auto* windows = IPackWindows::Find()) windows->HideMyPacksScreen();
}

}  // namespace Quillfen
