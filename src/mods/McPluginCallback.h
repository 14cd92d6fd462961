// The app's side of the game plugin's callback interface (brackwater.McPluginCallback): the
// plugin calls "onSuccess" when a mod was placed into the game and "onError" with a message
// otherwise. The proxy runs OnOperationSuccess or OnOperationError(message) and does nothing
// else; a new proxy has do-nothing actions, so one that nobody configures swallows both calls.
//
// The actions run on the main thread: a call that the plugin makes from one of its own threads is
// handed over by the bridge (platform/jni/JavaProxy.h) and runs at the start of a later frame.
//
//   auto callback = std::make_shared<McPluginCallback>();
//   callback->OnOperationSuccess = [] { ... };
//   plugin.CallStatic("SetCallbacks", callback);
#pragma once

#include <functional>
#include <string>

#include "platform/jni/JavaProxy.h"

namespace Quillfen {

class McPluginCallback : public Engine::Jni::JavaProxy {
 public:
  static constexpr const char* kInterface = "brackwater.McPluginCallback";

  // Main thread (the proxy hands calls over to the thread that made it).
  McPluginCallback();

  std::function<void()> OnOperationSuccess;
  std::function<void(std::string)> OnOperationError;

  Engine::Jni::JavaValue Invoke(const std::string& methodName, const Engine::Jni::JavaArgs& args) override;
};

}  // namespace Quillfen
