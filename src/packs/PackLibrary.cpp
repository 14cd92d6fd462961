/*
 * Runs the pack screens' reads and changes on worker threads and brings their answers back through
 * the host's queue. Each operation copies the settings it needs on the main thread and gives Start
 * a job; the job does the file work and returns a closure, which Start posts to run the caller's
 * callback. Remove and Enable share Answer, which turns success or a PackManagerError into one
 * result. The worker list and the finished flags are shared between threads under mutex_; the
 * settings are not locked, so jobs work from their copies.
 */
#include "packs/PackLibrary.h"

#include <algorithm>
#include <system_error>

#include "platform/gameplugin/GameDirChoice.h"
#include "platform/gameplugin/PackImporter.h"
#include "platform/gameplugin/PackManager.h"
#include "platform/host/Log.h"
#include "platform/host/OutsideWork.h"
#include "platform/prefs/PreferenceStore.h"

namespace Quillfen {
namespace {

Engine::PerHost<PackLibrary> library;
Engine::PerHostEvent<> changed;

}  // namespace

PackLibrary& PackLibrary::Current() { return *library; }
Engine::PerHostEvent<>& PackLibrary::Changed() { return changed; }

PackLibrary::~PackLibrary() {
  // The list is swapped out and joined without the lock, because a worker takes mutex_ at its end:
  // joining while holding it would deadlock. The joins also keep the object alive for as long as a
  // job's closure uses this.
  std::vector<Worker> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  for (Worker& w : workers)
    if (w.thread.joinable()) w.thread.join();
}

void PackLibrary::Configure(Engine::GamePluginSettings settings, bool gameDirGiven, std::filesystem::path indexFolder) {
  settings_ = std::move(settings);
  gameDirGiven_ = gameDirGiven;
  indexFolder_ = std::move(indexFolder);
}

Engine::InventoryOptions PackLibrary::InventoryFor(const std::filesystem::path& gameDir) const {
  Engine::InventoryOptions how;
  // With no index folder, indexFile keeps its default. Otherwise the file's name is derived from
  // the game folder, so the index goes with the folder being read.
  if (!indexFolder_.empty()) how.indexFile = indexFolder_ / Engine::IndexFileName(gameDir);
  return how;
}

bool PackLibrary::GameFolderExists() const {
  std::error_code ec;
  return std::filesystem::is_directory(settings_.gameDir, ec);
}

void PackLibrary::ChooseGameDir(const std::filesystem::path& folder) {
  if (auto* prefs = Engine::PreferenceStore::Shared()) {
    // A non-empty return is the reason storing failed. That is only logged: the folder is still
    // used for this run.
    std::string why = Engine::ChooseGameDir(*prefs, folder);
    if (!why.empty()) Engine::Log::Warning("Game folder not stored: " + why);
  }
  // The user's choice counts for this run even over --game-dir; later runs take --game-dir first.
  settings_.gameDir = folder;
  Engine::Log::Info("Game folder chosen: " + folder.string());
  // The listener runs before Changed is raised, and both find the new folder already in settings_.
  if (onGameDirChanged_) onGameDirChanged_(folder);
  NotifyChanged();
}

void PackLibrary::NotifyChanged() { changed.Invoke(); }

// Collects threads whose job has ended, so the list does not grow with every read. A std::thread
// must be joined before it is erased, as destroying a joinable one ends the process.
void PackLibrary::JoinFinished() {
  std::lock_guard lock(mutex_);
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (*it->finished) {
      it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

// The job runs on a worker and returns what the main thread runs with its answer.
void PackLibrary::Start(std::function<std::function<void()>()> job) {
  JoinFinished();
  Engine::Host& host = Engine::Host::Current();
  // Shared by the closure and the Worker entry, since the closure is moved into the thread and the
  // entry may move as the vector grows.
  auto finished = std::make_shared<bool>(false);
  Engine::OutsideWork::Token token;
  auto run = [this, &host, job = std::move(job), finished, token = std::move(token)]() mutable {
    std::function<void()> answer;
    try {
      // An exception leaving the thread's function would end the process, so it becomes an answer
      // that logs it on the main thread. The caller's callback does not run in that case.
      answer = job();
    } catch (const std::exception& e) {
      std::string what = e.what();
      answer = [what] { Engine::Log::Error("Pack screens: " + what); };
    }
    // Posted before the token goes, so a headless run sees the answer in the very next frame.
    host.Queue().Post(std::move(answer));
    // The flag is set as the worker's last work under the lock. JoinFinished can therefore see it
    // only once the worker has let go of mutex_, and joining there while holding the lock cannot
    // deadlock.
    std::lock_guard lock(mutex_);
    *finished = true;
    token.Release();
  };
  std::lock_guard lock(mutex_);
  try {
    workers_.push_back({std::thread(std::move(run)), finished});
  } catch (const std::system_error& e) {
    Engine::Log::Error(std::string("Pack screens: could not start a worker: ") + e.what());
  }
}

void PackLibrary::Read(std::function<void(std::shared_ptr<const PackInventory>)> done) {
  // Folder and options are copied here, so a ChooseGameDir during the read does not affect it; the
  // answer then describes the folder that was current when Read was called.
  auto gameDir = settings_.gameDir;
  Engine::DoctorOptions options;
  options.gameVersion = settings_.gameVersion;
  options.inventory = InventoryFor(gameDir);
  Start([gameDir, options, done = std::move(done)]() -> std::function<void()> {
    // Shared and const: the answer is a std::function, which must be copyable, and copying it
    // copies a pointer rather than the whole inventory.
    auto inventory = std::make_shared<const PackInventory>(ReadPackInventory(gameDir, options));
    return [done, inventory] { done(inventory); };
  });
}

namespace {

// Runs the change at once, on the worker, and returns the main-thread half. The change may thus
// capture the job's locals by reference, while the returned closure owns all it uses. Exceptions
// other than PackManagerError pass on to Start.
template <class Change>
std::function<void()> Answer(Change&& change, std::function<void(PackChangeResult)> done) {
  PackChangeResult result;
  try {
    result.lines = change();
    result.ok = true;
  } catch (const Engine::PackManagerError& e) {
    result.message = e.what();
  }
  return [done = std::move(done), result = std::move(result)] {
    for (const std::string& line : result.lines) Engine::Log::Info(line);
    if (!result.ok) Engine::Log::Warning(result.message);
    // Changed is raised for a failed change too, and before done, so its listeners run ahead of
    // the caller's callback.
    PackLibrary::NotifyChanged();
    done(result);
  };
}

}  // namespace

void PackLibrary::Remove(const PackRow& pack, bool force, std::function<void(PackChangeResult)> done) {
  auto gameDir = settings_.gameDir;
  auto how = InventoryFor(gameDir);
  // By uuid, which names this pack alone, not the add-on's other half that shares its folder
  // name; a second copy shares the uuid too, so a copy is named by its folder.
  bool copies = std::any_of(pack.problems.begin(), pack.problems.end(),
                            [](const PackProblem& p) { return p.code == Engine::ProblemCode::DuplicateUuid; });
  std::string query = copies ? pack.folder.filename().string() : pack.uuid;
  Start([gameDir, how, query, force, done = std::move(done)]() mutable {
    return Answer([&] { return Engine::RemovePacks(gameDir, {query}, force, {}, how); }, std::move(done));
  });
}

void PackLibrary::Enable(const PackRow& pack, const std::string& worldFolder, std::function<void(PackChangeResult)> done) {
  auto gameDir = settings_.gameDir;
  auto how = InventoryFor(gameDir);
  std::string query = pack.uuid;
  Start([gameDir, how, query, worldFolder, done = std::move(done)]() mutable {
    return Answer([&] { return Engine::EnablePacks(gameDir, worldFolder, {query}, {}, how); }, std::move(done));
  });
}

void PackLibrary::Import(std::vector<std::string> files, std::function<void(std::vector<DroppedFileResult>)> done) {
  auto settings = settings_;
  Start([settings, files = std::move(files), done = std::move(done)]() -> std::function<void()> {
    // The paths are built from files without consuming it, because the strings are needed again
    // below for names and log lines.
    std::vector<std::filesystem::path> paths(files.begin(), files.end());
    std::vector<Engine::ImportResult> imported = Engine::ImportSet(paths, settings);
    std::vector<DroppedFileResult> results;
    // Results are matched to files by position, and the shorter list ends the loop.
    for (std::size_t i = 0; i < files.size() && i < imported.size(); ++i) {
      const Engine::ImportResult& one = imported[i];
      DroppedFileResult r;
      r.file = std::filesystem::path(files[i]).filename().string();
      // A pack that is already there, in this version or a newer one, counts as ok: the user has
      // what the file would have brought.
      r.ok = one.ok || one.alreadyInstalled || one.newerInstalled;
      r.message = one.message;
      // Items with a broughtBy are left out, so the list names just those that nothing else
      // brought in.
      for (const auto& item : one.items)
        if (item.broughtBy.empty()) r.packs.push_back(item.name);
      for (const std::string& w : one.warnings) Engine::Log::Warning("Importing " + files[i] + ": " + w);
      results.push_back(std::move(r));
    }
    return [done, results = std::move(results)] {
      for (const auto& r : results)
        (r.ok ? Engine::Log::Info : Engine::Log::Warning)((r.ok ? "Imported " : "Could not import ") + r.file + ": " + r.message);
      PackLibrary::NotifyChanged();
      done(results);
    };
  });
}

}  // namespace Quillfen
