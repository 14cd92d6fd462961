// The desktop implementations of the Java classes the app calls by name, registered with the
// bridge for as long as this object lives:
//
//   brackwater.PluginMinecraft   the app's game plugin, forwarding to a DesktopGamePlugin:
//                                static Init(engine.Activity), SetCallbacks(McPluginCallback),
//                                ApplyMod(String path, String saveName, String provider),
//                                boolean IsAppInstalled(String), boolean IsMcpeInstalled(),
//                                OpenAppByName(String); made with the no-argument constructor.
//   brackwater.McPluginCallback  the plugin's callback interface: onSuccess(), onError(String).
//   brackwater.ContentOpener     static open(engine.Activity, String path): offers the file to the
//                                program that handles its type (ContentOpener).
//
// Threads: the plugin's methods are called on the main thread. ApplyMod imports on a worker
// thread, which calls "onSuccess" or "onError" on the callback object it was given, holding an
// OutsideWork::Token across the call. When that object is a proxy made on the main thread, the
// bridge posts the call to the main-thread queue (JavaProxy.h), so the app's actions run on the
// main thread at the start of a later frame. Destroying this object unregisters the classes and
// waits for imports still running; their results are still posted.
//
//   Engine::Jni::DesktopClasses desktop(settings);   // in main, while the host lives
#pragma once

#include <memory>

#include "platform/gameplugin/DesktopGamePlugin.h"
#include "platform/gameplugin/GamePluginSettings.h"

namespace Engine::Jni {

class DesktopClasses {
 public:
  static constexpr const char* kPluginClass = "brackwater.PluginMinecraft";
  static constexpr const char* kCallbackInterface = "brackwater.McPluginCallback";
  static constexpr const char* kContentOpenerClass = "brackwater.ContentOpener";

  explicit DesktopClasses(GamePluginSettings settings);
  ~DesktopClasses();
  DesktopClasses(const DesktopClasses&) = delete;
  DesktopClasses& operator=(const DesktopClasses&) = delete;

  DesktopGamePlugin& Plugin();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace Engine::Jni
