#include "mods/McPluginCallback.h"

#include "platform/jni/JavaException.h"

namespace Quillfen {

McPluginCallback::McPluginCallback()
    : Engine::Jni::JavaProxy(kInterface), OnOperationSuccess([] {}), OnOperationError([](std::string) {}) {}

Engine::Jni::JavaValue McPluginCallback::Invoke(const std::string& methodName, const Engine::Jni::JavaArgs& args) {
  if (methodName == "onSuccess") {
    if (OnOperationSuccess) OnOperationSuccess();
  } else if (methodName == "onError" && args.Size() == 1 && Engine::Jni::KindOf(args[0]) == Engine::Jni::JavaKind::String) {
    if (OnOperationError) OnOperationError(args.String(0));
  } else {
    throw Engine::Jni::JavaException("java.lang.NoSuchMethodError",
                                     std::string(kInterface) + " has no method " + methodName);
  }
  return {};
}

}  // namespace Quillfen
