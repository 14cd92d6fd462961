#include "packs/DropImport.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/Contracts/IWindowsManager.h"
#include "core/ServiceLocator/ServiceLocatorManager.h"
#include "core/UiPageController.h"
#include "packs/IPackWindows.h"
#include "packs/PackTexts.h"
#include "platform/host/Host.h"
#include "platform/host/Log.h"
#include "platform/host/PerHost.h"
#include "ui/UiPage.h"

namespace Quillfen::DropImport {
namespace {

struct State {
  bool importing = false;
  std::vector<std::string> next;
  // Results of the sets imported while more were waiting: the one popup at the end tells of all.
  std::vector<DroppedFileResult> earlier;
  // Files dropped while the page in front took no input (an ad over it, a page on its way out).
  std::vector<std::string> held;
  uint64_t heldSince = 0;
};
Engine::PerHost<State> state;

Engine::Ref<IWindowsManager> WindowsManager() {
  return Packages::ServiceLocator::ServiceLocatorManager::Instance().Resolve<IWindowsManager>();
}

// A popup shown over a page that an ad covers or that is leaving is taken down with it, and the
// page's own exit then goes astray; the popups wait for the front to take input again (at most
// about ten seconds at 60 frames a second, so a page that never does cannot hold them forever).
constexpr uint64_t kMostFramesToWait = 600;

bool FrontTakesInput() {
  Engine::Ref<UiPage> front = UiPageController::ActiveNow();
  return !front || front->IsInFront();
}

bool StillWaiting(uint64_t since) {
  return !FrontTakesInput() && Engine::Time::frameCount() - since < kMostFramesToWait;
}

void Finished(std::vector<DroppedFileResult> results, uint64_t since) {
  if (StillWaiting(since)) {
    Engine::Host::Current().Queue().Post(
        [results = std::move(results), since]() mutable { Finished(std::move(results), since); });
    return;
  }
  state->importing = false;
  std::vector<DroppedFileResult> all = std::exchange(state->earlier, {});
  all.insert(all.end(), std::make_move_iterator(results.begin()), std::make_move_iterator(results.end()));
  if (!state->next.empty()) {
    // A popup now would be replaced by the next set's at once, and this set's outcome lost.
    state->earlier = std::move(all);
    // The saving popup stays up for the next set.
    std::vector<std::string> files;
    files.swap(state->next);
    for (const std::string& f : files) Engine::Log::Info("Dropped: " + f);
    state->importing = true;
    PackLibrary::Current().Import(std::move(files), [](std::vector<DroppedFileResult> r) {
      Finished(std::move(r), Engine::Time::frameCount());
    });
    return;
  }
  if (auto wm = WindowsManager()) wm->HideSavingPopup();
  bool ok = !all.empty();
  for (const auto& r : all) ok = ok && r.ok;
  if (auto* windows = IPackWindows::Find()) windows->ShowResultPopup(ok, Summary(all));
}

}  // namespace

std::string Summary(const std::vector<DroppedFileResult>& results) {
  // What failed comes first: a long list is cut short at the popup's end, never at a failure.
  std::vector<const DroppedFileResult*> ordered;
  for (const DroppedFileResult& r : results) ordered.push_back(&r);
  std::stable_partition(ordered.begin(), ordered.end(), [](const DroppedFileResult* r) { return !r->ok; });
  std::string text;
  for (const DroppedFileResult* each : ordered) {
    const DroppedFileResult& r = *each;
    std::string names;
    for (const std::string& n : r.packs) names += (names.empty() ? "" : ", ") + ("\"" + n + "\"");
    // Without names (already installed) the importer's own sentence says what happened.
    std::string line = !r.ok            ? PackTexts::Phrase("import_failed", {r.file, r.message})
                       : names.empty() ? PackTexts::Phrase("import_note", {r.file, r.message})
                                       : PackTexts::Phrase("import_done", {r.file, names});
    text += (text.empty() ? "" : "\n") + line;
  }
  return text;
}

namespace {

void Begin(std::vector<std::string> files) {
  if (state->importing) {
    Engine::Log::Info("Dropped files wait for the import under way: " + std::to_string(files.size()));
    state->next.insert(state->next.end(), files.begin(), files.end());
    return;
  }
  for (const std::string& f : files) Engine::Log::Info("Dropped: " + f);
  if (!PackLibrary::Current().GameFolderExists()) {
    // Nothing to import into: say so, and where the folder can be chosen.
    if (auto* windows = IPackWindows::Find()) windows->ShowResultPopup(false, PackTexts::Phrase("packs_no_game"));
    return;
  }
  state->importing = true;
  if (auto wm = WindowsManager()) wm->ShowSavingPopup();
  PackLibrary::Current().Import(std::move(files), [](std::vector<DroppedFileResult> results) {
    Finished(std::move(results), Engine::Time::frameCount());
  });
}

void RetryHeld() {
  if (state->held.empty()) return;
  if (StillWaiting(state->heldSince)) {
    Engine::Host::Current().Queue().Post(RetryHeld);
    return;
  }
  Begin(std::exchange(state->held, {}));
}

}  // namespace

void Start(std::vector<std::string> files) {
  if (files.empty()) return;
  if (!state->held.empty()) {
    state->held.insert(state->held.end(), files.begin(), files.end());
    return;
  }
  if (!state->importing && !FrontTakesInput()) {
    Engine::Log::Info("Dropped files wait for the window to take input: " + std::to_string(files.size()));
    state->held = std::move(files);
    state->heldSince = Engine::Time::frameCount();
    Engine::Host::Current().Queue().Post(RetryHeld);
    return;
  }
  Begin(std::move(files));
}

}  // namespace Quillfen::DropImport
