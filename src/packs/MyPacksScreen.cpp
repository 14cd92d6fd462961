#include "packs/MyPacksScreen.h"

#include <algorithm>

#include "core/Contracts/ISoundsManager.h"
#include "localization/LanguagePopup.h"
#include "packs/FolderChoice.h"
#include "packs/IPackWindows.h"
#include "packs/PackLibrary.h"
#include "packs/PackTexts.h"
#include "platform/host/Input.h"

namespace Quillfen {

void MyPacksScreen::OnCreate() {
  BasePopup::OnCreate();
  if (chooseFolderBtn) chooseFolderBtn->onClick.AddListener(this, [this] { ChooseFolder(); });
  Language::LanguagePopup::OnLanguageChanged.AddListener(this, [this] { UpdateTexts(); });
  PackLibrary::Changed().AddListener(this, [this] {
    if (gameObject()->activeInHierarchy()) Refresh();
  });
}

void MyPacksScreen::OnDestroy() {
  BasePopup::OnDestroy();
  if (chooseFolderBtn) chooseFolderBtn->onClick.RemoveAllListeners();
  Language::LanguagePopup::OnLanguageChanged.RemoveListener(this);
  PackLibrary::Changed().RemoveListener(this);
}

void MyPacksScreen::OnEnable() { Refresh(); }

void MyPacksScreen::Refresh() {
  if (loadingText) loadingText->SetActive(!inventory_);
  std::uint64_t ticket = ++reading_;
  Engine::Ref<MyPacksScreen> self(this);
  PackLibrary::Current().Read([self, ticket](std::shared_ptr<const PackInventory> inventory) {
    if (self && self->reading_ == ticket) self->Fill(std::move(inventory));
  });
}

void MyPacksScreen::Fill(std::shared_ptr<const PackInventory> inventory) {
  inventory_ = std::move(inventory);
  shownRows_ = 0;
  if (loadingText) loadingText->SetActive(false);
  // Rows beyond the new count go; the rest are filled again as they are reached.
  const std::size_t count = inventory_->packs.size();
  while (rows_.size() > count) {
    Engine::Host::Current().DestroyImmediate(rows_.back().object);
    rows_.pop_back();
  }
  for (PackEntryView& row : rows_) row.object->SetActive(false);
  UpdateTexts();
  MakeRows(std::min<std::size_t>(count, static_cast<std::size_t>(std::max(rowsPerFrame, 1))));
}

void MyPacksScreen::OnFrame() {
  if (!inventory_ || shownRows_ >= inventory_->packs.size()) return;
  MakeRows(std::min(inventory_->packs.size(), shownRows_ + static_cast<std::size_t>(std::max(rowsPerFrame, 1))));
}

void MyPacksScreen::MakeRows(std::size_t upTo) {
  for (std::size_t i = shownRows_; i < upTo; ++i) {
    if (i >= rows_.size()) {
      PackEntryView view = PackEntryBuilder::Make(content->gameObject(), "pack" + std::to_string(i + 1), true);
      view.button->onClick.AddListener(this, [this, i] { OnEntryTap(i); });
      rows_.push_back(view);
    }
    UpdateRow(i);
    rows_[i].object->SetActive(true);
  }
  shownRows_ = std::max(shownRows_, upTo);
}

void MyPacksScreen::UpdateRow(std::size_t index) {
  const PackRow& pack = inventory_->packs[index];
  PackEntryView& view = rows_[index];
  view.name->SetText(pack.name);
  view.detail->SetText(PackTexts::VersionAndKind(pack));
  view.status->SetText(PackTexts::Status(pack));
  view.status->SetColor(pack.status == PackStatus::Fine || pack.status == PackStatus::OnInWorlds
                            ? Engine::Color{0.24f, 0.6f, 0.42f, 1}
                            : Engine::Color{0.78f, 0.25f, 0.16f, 1});
  PackEntryBuilder::SetPicture(view, pack.kind, pack.icon);
}

void MyPacksScreen::UpdateTexts() {
  if (!inventory_) return;
  for (std::size_t i = 0; i < shownRows_ && i < rows_.size(); ++i) UpdateRow(i);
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
  BasePopup::OnCloseEvent();
  if (auto* windows = IPackWindows::Find()) windows->HideMyPacksScreen();
}

}  // namespace Quillfen
