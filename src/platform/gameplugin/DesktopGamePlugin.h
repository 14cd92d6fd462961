// The desktop implementation of the app's game plugin: it imports add-on files into the game's
// data folder and answers questions about installed applications.
//
// Methods are called on the main thread. Init first completes or takes back a change of the game
// folder that a killed import or command left (when no one else holds the folder's lock: whoever
// does has done so already). ApplyMod runs the import on a worker thread and calls
// exactly one of the callback's OnSuccess or OnError(message) from that worker thread; the
// receiver hands it to the main thread itself. While an import is in flight an
// OutsideWork::Token is held (from before the worker starts until after the callback returns),
// so a headless host waits for it instead of advancing virtual time. The destructor waits for
// running imports; no worker outlives the plugin.
//
// Desktop meanings of the app questions: an application `name` is installed when a desktop
// entry `<name>.desktop` exists in the XDG applications folders ($XDG_DATA_HOME/applications,
// then each of $XDG_DATA_DIRS/applications) and is not marked Hidden, or when an executable
// `name` is on PATH. Opening starts the entry's Exec command (field codes dropped), or else the
// executable, without a shell. The game counts as installed when its data folder exists.
//
//   auto plugin = std::make_shared<Engine::DesktopGamePlugin>(settings);
//   plugin->Init();
//   plugin->SetCallbacks(callback);
//   plugin->ApplyMod("/data/addons/Lanterns.mcaddon", "Lanterns", "org.example.provider");
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gameplugin/GamePluginSettings.h"

namespace Engine {

class DesktopGamePlugin {
 public:
  class Callback {
   public:
    virtual ~Callback() = default;
    virtual void OnSuccess() = 0;
    virtual void OnError(std::string message) = 0;
  };

  explicit DesktopGamePlugin(GamePluginSettings settings = {});
  ~DesktopGamePlugin();
  DesktopGamePlugin(const DesktopGamePlugin&) = delete;
  DesktopGamePlugin& operator=(const DesktopGamePlugin&) = delete;

  void Init();
  // Replaces the receiver of later results, including those of imports already running.
  void SetCallbacks(std::shared_ptr<Callback> callback);
  // `providerAuthority` names a file provider on the phone; the desktop reads the file directly.
  void ApplyMod(const std::string& path, const std::string& saveName, const std::string& providerAuthority);
  bool IsMcpeInstalled() const;
  bool IsAppInstalled(const std::string& name) const;
  void OpenAppByName(const std::string& name);

  const GamePluginSettings& Settings() const { return settings_; }
  // Main thread: the folder later imports and questions use; an import under way keeps its own.
  void SetGameDir(const std::filesystem::path& gameDir);

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::shared_ptr<Callback> CurrentCallback();
  void JoinFinished();
  void Import(const std::string& path, const std::string& saveName, const GamePluginSettings& settings);  // on a worker

  GamePluginSettings settings_;
  std::mutex mutex_;
  std::shared_ptr<Callback> callback_;  // guarded by mutex_
  std::vector<Worker> workers_;         // main thread only
};

}  // namespace Engine
