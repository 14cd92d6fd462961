/*
 * Shows one pack from its own copies of the row and the world list, and runs the two changes a
 * user can make to it. Remove and Enable first go through popups, then start the change on
 * PackLibrary with busy_ set, and both end in Finished. Finished closes the page after a removal,
 * and otherwise reports the outcome and calls Reload, which brings fresh data in through SetPack.
 * Callbacks hold a Ref to the page and test it, as the page may be gone when they run.
 */
#include "packs/PackDetailsScreen.h"

#include <algorithm>

#include "core/Contracts/ISoundsManager.h"
#include "localization/LanguagePopup.h"
#include "packs/IPackWindows.h"
#include "packs/PackTexts.h"
#include "platform/host/Input.h"

namespace Quillfen {
namespace {

std::string Heading(const char* phrase) { return "<b>" + PackTexts::Phrase(phrase) + "</b>\n"; }

// Quotes the names and puts commas between them: the names A and B become "A", "B", and an empty
// list gives an empty string.
std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + ("\"" + names[i] + "\"");
  return out;
}

std::vector<std::string> WorldNames(const std::vector<PackWorld>& worlds) {
  std::vector<std::string> names;
  for (const PackWorld& w : worlds) names.push_back(w.name);
  return names;
}

}  // namespace

void PackDetailsScreen::OnCreate() {
  BasePopup::OnCreate();
  if (removeBtn) removeBtn->onClick.AddListener(this, [this] { Remove(); });
  if (enableBtn) enableBtn->onClick.AddListener(this, [this] { Enable(); });
  Language::LanguagePopup::OnLanguageChanged.AddListener(this, [this] { UpdateTexts(); });
}

void PackDetailsScreen::OnDestroy() {
  BasePopup::OnDestroy();
  if (removeBtn) removeBtn->onClick.RemoveAllListeners();
  if (enableBtn) enableBtn->onClick.RemoveAllListeners();
  Language::LanguagePopup::OnLanguageChanged.RemoveListener(this);
}

void PackDetailsScreen::SetPack(const PackRow& pack, const std::vector<PackWorld>& worlds) {
  pack_ = pack;
  worlds_ = worlds;
  UpdateTexts();
}

void PackDetailsScreen::UpdateTexts() {
  using namespace PackTexts;
  if (titleText) titleText->SetText(pack_.name);
  if (detailText) detailText->SetText(VersionAndKind(pack_));
  if (statusText) statusText->SetText(Status(pack_));
  if (descriptionText) {
    descriptionText->gameObject()->SetActive(!pack_.description.empty());
    // Text that comes from packs is escaped before it joins text with markup such as the bold
    // headings, so that it shows as written.
    descriptionText->SetText(Escaped(pack_.description));
  }
  if (dependenciesText) {
    // A world's are the packs it has on.
    const bool world = pack_.kind == Engine::PackKind::World;
    std::string text = Heading(world ? "pack_world_packs" : "pack_dependencies");
    if (pack_.dependencies.empty()) text += Phrase("pack_none");
    for (std::size_t i = 0; i < pack_.dependencies.size(); ++i) {
      const PackDependency& d = pack_.dependencies[i];
      // A missing dependency is shown by its uuid, a present one by its name.
      text += (i ? "\n" : "") + (d.present ? Phrase("pack_dependency_present", {Escaped(d.name)})
                                           : Phrase("pack_dependency_missing", {d.uuid}));
    }
    // The section is hidden for a pack without a uuid, unless it is a world, whose list holds the
    // packs turned on in it.
    dependenciesText->gameObject()->SetActive(!pack_.uuid.empty() || world);
    dependenciesText->SetText(text);
  }
  if (worldsText) {
    std::string text = Heading("pack_worlds");
    if (pack_.worlds.empty()) text += Phrase("pack_none");
    for (std::size_t i = 0; i < pack_.worlds.size(); ++i) text += (i ? "\n" : "") + Escaped(pack_.worlds[i].name);
    worldsText->gameObject()->SetActive(pack_.enableable());
    worldsText->SetText(text);
  }
  if (problemsText) {
    std::string text = Heading("pack_problems");
    if (pack_.problems.empty()) text += Phrase("pack_no_problems");
    for (std::size_t i = 0; i < pack_.problems.size(); ++i)
      text += (i ? "\n" : "") + ("• " + Escaped(Problem(pack_.problems[i])));
    problemsText->SetText(text);
  }
  if (removeBtn) removeBtn->gameObject()->SetActive(pack_.removable());
  if (enableBtn) enableBtn->gameObject()->SetActive(pack_.enableable());
}

// busy_ is part of the test so that a second change cannot start from this page before the first
// has reported back.
bool PackDetailsScreen::IgnoresTap() const { return Engine::Input::touchCount() > 1 || IsButtonsBlocked() || busy_; }

void PackDetailsScreen::Remove() {
  if (IgnoresTap() || !pack_.removable()) return;
  soundsManager->PlayClick();
  auto* windows = IPackWindows::Find();
  if (!windows) return;
  Engine::Ref<PackDetailsScreen> self(this);
  // The second question can be asked from inside the first one's callback because that runs after
  // the popup has gone.
  windows->ShowConfirmPopup(PackTexts::Phrase("pack_confirm_remove", {pack_.name}), [self] {
    if (!self) return;
    // A pack that others need, or that worlds have on, is removed only as --force would: ask again.
    std::string again;
    // Being needed by other packs comes before being on in worlds: a pack with both gets only the
    // first question, and either one leads to a forced removal.
    if (!self->pack_.neededBy.empty())
      again = PackTexts::Phrase("pack_confirm_remove_needed", {self->pack_.name, JoinNames(self->pack_.neededBy)});
    else if (!self->pack_.worlds.empty())
      again = PackTexts::Phrase("pack_confirm_remove_on", {self->pack_.name, JoinNames(WorldNames(self->pack_.worlds))});
    // With nothing depending on the pack, one yes is enough and the removal is not forced.
    if (again.empty()) return self->RunRemove(false);
    if (auto* asker = IPackWindows::Find())
      asker->ShowConfirmPopup(again, [self] {
        if (self) self->RunRemove(true);
      });
  });
}

void PackDetailsScreen::RunRemove(bool force) {
  busy_ = true;
  Engine::Ref<PackDetailsScreen> self(this);
  PackLibrary::Current().Remove(pack_, force, [self](PackChangeResult result) {
    if (self) self->Finished(result, true, {});
  });
}

void PackDetailsScreen::Enable() {
  if (IgnoresTap() || !pack_.enableable()) return;
  soundsManager->PlayClick();
  auto* windows = IPackWindows::Find();
  if (!windows) return;
  // With no world to pick from, the user gets a message instead of an empty picker.
  if (worlds_.empty()) return windows->ShowResultPopup(false, PackTexts::Phrase("pack_no_worlds"));
  Engine::Ref<PackDetailsScreen> self(this);
  windows->ShowWorldPickerPopup(worlds_, [self](const std::string& worldFolder) {
    if (!self) return;
    // Set only once a world is picked, so closing the picker without a choice leaves the buttons
    // working.
    self->busy_ = true;
    PackLibrary::Current().Enable(self->pack_, worldFolder, [self, worldFolder](PackChangeResult result) {
      if (self) self->Finished(result, false, worldFolder);
    });
  });
}

void PackDetailsScreen::Finished(const PackChangeResult& result, bool removed, const std::string& worldFolder) {
  // Cleared before the early returns below, so the buttons work again whatever the outcome.
  busy_ = false;
  auto* windows = IPackWindows::Find();
  if (!windows) return;
  if (!result.ok) {
    windows->ShowResultPopup(false, PackTexts::Phrase("pack_change_failed", {result.message}));
    // The page is read again after a failure too, so that it shows the pack as the folder now has
    // it.
    Reload();
    return;
  }
  if (removed) {
    windows->HidePackDetailsScreen();
    return;
  }
  // The message names the world as the user knows it; the folder name stands in if no world in the
  // list matches.
  std::string world = worldFolder;
  for (const PackWorld& w : worlds_)
    if (w.folderName == worldFolder) world = w.name;
  windows->ShowResultPopup(true, PackTexts::Phrase("pack_enabled", {pack_.name, world}));
  Reload();
}

void PackDetailsScreen::Reload() {
  Engine::Ref<PackDetailsScreen> self(this);
  // The folder identifies the pack across reads. It is copied now because pack_ may hold another
  // pack by the time the answer comes.
  std::filesystem::path folder = pack_.folder;
  PackLibrary::Current().Read([self, folder](std::shared_ptr<const PackInventory> inventory) {
    if (!self) return;
    auto it = std::find_if(inventory->packs.begin(), inventory->packs.end(),
                           [&](const PackRow& p) { return p.folder == folder; });
    // If the pack is no longer in the folder, the page keeps what it showed.
    if (it != inventory->packs.end()) self->SetPack(*it, inventory->worlds);
  });
}

void PackDetailsScreen::OnCloseEvent() {
  // The close button takes no press while the screen slides in or out, as its other buttons.
  if (IsButtonsBlocked()) return;
  BasePopup::OnCloseEvent();
  if (auto* windows = IPackWindows::Find()) windows->HidePackDetailsScreen();
}

}  // namespace Quillfen
