// Everything a run of the app needs, set up from the command line: the facts, the preference
// store, the HTTP client, the host with its clock, the component types and the scene.
// main() and the scenario tests both use it. Main thread only.
//
//   AppRuntime app(commandLine);
//   app.LoadScene();                 // throws Engine::SceneError
//   bool ok = app.RunScript(text, "demo.txt", std::cerr);
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/DesktopBridge.h"
#include "app/ScriptCommands.h"
#include "platform/host/Host.h"
#include "platform/net/HttpClient.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/TypeRegistry.h"

namespace Engine {
class StandInFolderChooser;
}

class AppRuntime {
 public:
  explicit AppRuntime(const CommandLine& options, std::ostream& out);
  ~AppRuntime();

  Engine::Host& host() { return *host_; }
  Engine::TypeRegistry& registry() { return registry_; }
  ScriptCommands& commands() { return commands_; }
  const CommandLine& options() const { return options_; }

  void LoadScene();
  bool RunScript(const std::string& text, const std::string& name, std::ostream& err);

 private:
  void RegisterPackScriptCommands();

  CommandLine options_;
  std::unique_ptr<Engine::PreferenceStore> prefs_;
  std::unique_ptr<Engine::HttpClient> http_;
  std::unique_ptr<Engine::Host> host_;
  // After the host: destroyed first, so no import worker posts to a host that is gone.
  std::unique_ptr<DesktopBridge> desktopBridge_;
  Engine::TypeRegistry registry_;
  ScriptCommands commands_;
  std::shared_ptr<Engine::StandInFolderChooser> chooser_;  // headless runs only
};

// Every component type of the platform and the app, by name, for scene files.
void RegisterAllComponents(Engine::TypeRegistry& registry);
// The static hooks that run once after the first scene has loaded.
void AddAfterLoadHooks(Engine::Host& host);
