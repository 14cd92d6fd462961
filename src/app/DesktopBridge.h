// The desktop's Java side: the in-process backend (platform/jni/InProcessJava.h) with the
// desktop implementations of the Java classes the app calls by name, installed on a host for as
// long as this object lives:
//
//   the game plugin (MinecraftPlugin::kPluginClass), forwarding to a DesktopGamePlugin:
//       static Init(engine.Activity), SetCallbacks(callback), ApplyMod(String path,
//       String saveName, String provider), boolean IsAppInstalled(String),
//       boolean IsMcpeInstalled(), OpenAppByName(String); made with the no-argument constructor.
//   the plugin's callback interface (McPluginCallback::kInterface): onSuccess(), onError(String).
//   the content opener (MinecraftPlugin::kContentOpenerClass): static open(engine.Activity,
//       String path) offers the file to the program that handles its type (ContentOpener).
//
// Threads: the plugin's methods are called on the main thread. ApplyMod imports on a worker
// thread, which calls "onSuccess" or "onError" on the callback object it was given, holding an
// OutsideWork::Token across the call. When that object is a proxy made on the main thread, the
// bridge posts the call to the main-thread queue (JavaProxy.h), so the app's actions run on the
// main thread at the start of a later frame. Destroying this object unregisters the classes and
// waits for imports still running; their results are still posted, so the host must outlive it.
//
//   DesktopBridge bridge(host, settings);
#pragma once

#include <memory>

#include "platform/gameplugin/DesktopGamePlugin.h"
#include "platform/gameplugin/GamePluginSettings.h"

namespace Engine {
class Host;
namespace Jni {
class InProcessJava;
}
}  // namespace Engine

class DesktopBridge {
 public:
  DesktopBridge(Engine::Host& host, Engine::GamePluginSettings settings);
  ~DesktopBridge();
  DesktopBridge(const DesktopBridge&) = delete;
  DesktopBridge& operator=(const DesktopBridge&) = delete;

  Engine::Jni::InProcessJava& Java() { return *java_; }
  // Main thread: the game folder the plugin and the opener use from now on.
  void SetGameDir(const std::filesystem::path& gameDir);

  struct State;

 private:
  std::shared_ptr<Engine::Jni::InProcessJava> java_;
  std::shared_ptr<State> state_;
};
