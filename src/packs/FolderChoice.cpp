/*
 * Runs one folder choice from the tap to the popup that reports it. Start hands the library a job
 * that blocks in the chooser, and the job returns a closure that acts on the answer. The flag
 * `asking` spans both halves: it is set before the job starts and cleared first thing in the
 * closure.
 */
#include "packs/FolderChoice.h"

#include <memory>

#include "packs/IPackWindows.h"
#include "packs/PackLibrary.h"
#include "packs/PackTexts.h"
#include "platform/chooser/FolderChooser.h"
#include "platform/host/Log.h"
#include "platform/host/PerHost.h"

namespace Quillfen::FolderChoice {

std::filesystem::path GameFolderFor(const std::filesystem::path& chosen) {
  std::error_code ec;
  // Choosing /data when /data/com.mojang exists gives /data/com.mojang; a folder itself named
  // com.mojang is kept without looking inside. With `ec`, a failed check counts as "no such
  // folder" instead of throwing.
  if (chosen.filename() != "com.mojang" && std::filesystem::is_directory(chosen / "com.mojang", ec))
    return chosen / "com.mojang";
  return chosen;
}

namespace {
Engine::PerHost<bool> asking;  // a chooser is open: another tap does not open a second one
}  // namespace

void Start() {
  if (*asking) return;
  *asking = true;
  std::string title = PackTexts::Phrase("choose_folder_title");
  std::shared_ptr<Engine::IFolderChooser> chooser = Engine::FolderChooser::Current();
  PackLibrary::Current().Start([chooser, title]() -> std::function<void()> {
    Engine::FolderChoice choice;
    // An exception from the chooser becomes a Failed outcome, so the closure below still runs and
    // clears `asking`.
    try {
      choice = chooser->Choose(title);
    } catch (const std::exception& e) {
      choice = {Engine::FolderChoiceOutcome::Failed, {}, e.what()};
    }
    // The flag is cleared before the outcome is looked at, so a cancel or a failure also lets the
    // next tap open a chooser.
    return [choice] {
      *asking = false;
      auto* windows = IPackWindows::Find();
      switch (choice.outcome) {
        case Engine::FolderChoiceOutcome::Cancelled:
          return;
        case Engine::FolderChoiceOutcome::Chosen: {
          std::filesystem::path folder = GameFolderFor(choice.folder);
          std::error_code ec;
          // The folder is checked before it is stored: an answer that is no directory leaves the
          // current game folder as it was.
          if (!std::filesystem::is_directory(folder, ec)) {
            if (windows) windows->ShowResultPopup(false, PackTexts::Phrase("choose_folder_missing", {folder.string()}));
            return;
          }
          PackLibrary::Current().ChooseGameDir(folder);
          if (windows) windows->ShowResultPopup(true, PackTexts::Phrase("choose_folder_done", {folder.string()}));
          return;
        }
        case Engine::FolderChoiceOutcome::NoChooser:
          Engine::Log::Warning("Choose folder: no folder chooser (" + choice.message + ")");
          if (windows) windows->ShowResultPopup(false, PackTexts::Phrase("choose_folder_none"));
          return;
        case Engine::FolderChoiceOutcome::Failed:
          Engine::Log::Warning("Choose folder: " + choice.message);
          if (windows) windows->ShowResultPopup(false, PackTexts::Phrase("choose_folder_failed", {choice.message}));
          return;
      }
    };
  });
}

}  // namespace Quillfen::FolderChoice
