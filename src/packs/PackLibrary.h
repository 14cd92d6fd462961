// The game folder as the pack screens see it: which folder (the command line's, else the one
// the user chose, else the default), reading what is in it, and the changes the screens make
// (remove, turn on in a world, import dropped files). Reading and every change run on a worker
// thread; the answer comes back on the main thread in a later frame. Changes go through the
// same functions as the pack commands, so they take the same game-folder lock.
//
// One per host (Current). While a job runs, an OutsideWork::Token is held, so a headless run
// waits for it instead of advancing virtual time. Main thread only, except inside the jobs.
//
//   PackLibrary::Current().Read([ref](std::shared_ptr<const PackInventory> inventory) {
//     if (ref) ref->Fill(*inventory);
//   });
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "packs/PackInventory.h"
#include "platform/gameplugin/GamePluginSettings.h"
#include "platform/host/PerHost.h"

namespace Quillfen {

// The outcome of one change: ok, and the lines (or the reason) in the user's words.
struct PackChangeResult {
  bool ok = false;
  std::vector<std::string> lines;
  std::string message;  // why it failed
};

// One dropped file's outcome.
struct DroppedFileResult {
  std::string file;  // the file's name, without its folder
  bool ok = false;
  std::string message;
  std::vector<std::string> packs;  // names of what it installed (or had installed already)
};

class PackLibrary {
 public:
  static PackLibrary& Current();
  // Raised on the main thread after a change (or an install elsewhere in the app) may have
  // changed what is installed, and after the game folder changed.
  static Engine::PerHostEvent<>& Changed();

  PackLibrary() = default;
  ~PackLibrary();  // waits for running jobs
  PackLibrary(const PackLibrary&) = delete;
  PackLibrary& operator=(const PackLibrary&) = delete;

  // `gameDirGiven`: the folder came from the command line.
  // `indexFolder`: where the inventory keeps its index of each game folder (empty: none).
  void Configure(Engine::GamePluginSettings settings, bool gameDirGiven, std::filesystem::path indexFolder = {});
  const Engine::GamePluginSettings& Settings() const { return settings_; }
  bool GameDirGiven() const { return gameDirGiven_; }
  bool GameFolderExists() const;
  // The folder the user chose: used from now on in this run, stored in the preferences as the
  // pack commands read it (GameDirChoice.h; a later run's --game-dir wins over it), and handed
  // to `onGameDirChanged`. Raises Changed.
  void ChooseGameDir(const std::filesystem::path& folder);
  void SetGameDirListener(std::function<void(const std::filesystem::path&)> listener) {
    onGameDirChanged_ = std::move(listener);
  }

  void Read(std::function<void(std::shared_ptr<const PackInventory>)> done);
  // Removes one pack, named by uuid; `force` removes it although other packs need it.
  void Remove(const PackRow& pack, bool force, std::function<void(PackChangeResult)> done);
  // Turns the pack and what it needs on in the world (by folder name).
  void Enable(const PackRow& pack, const std::string& worldFolder, std::function<void(PackChangeResult)> done);
  // Imports the files as one set, as `quillfen import` does.
  void Import(std::vector<std::string> files, std::function<void(std::vector<DroppedFileResult>)> done);

  // Main thread: tells the pack screens that something was installed outside them.
  static void NotifyChanged();

  // Runs `job` on a worker; what it returns runs on the main thread in a later frame.
  void Start(std::function<std::function<void()>()> job);

 private:
  void JoinFinished();

  struct Worker {
    std::thread thread;
    std::shared_ptr<bool> finished;  // written under mutex_
  };
  Engine::InventoryOptions InventoryFor(const std::filesystem::path& gameDir) const;

  Engine::GamePluginSettings settings_;
  bool gameDirGiven_ = false;
  std::filesystem::path indexFolder_;
  std::function<void(const std::filesystem::path&)> onGameDirChanged_;
  std::mutex mutex_;
  std::vector<Worker> workers_;
};

}  // namespace Quillfen
