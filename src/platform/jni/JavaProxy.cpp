#include "platform/jni/JavaProxy.h"

#include "platform/host/Host.h"
#include "platform/jni/JavaException.h"

namespace Engine::Jni {

JavaProxy::JavaProxy(std::string interfaceName)
    : interfaceName_(std::move(interfaceName)), homeThread_(std::this_thread::get_id()) {
  if (Host::HasCurrent()) homeQueue_ = &Host::Current().Queue();
}

JavaValue JavaProxy::Dispatch(const std::string& methodName, std::vector<JavaValue> args, const JavaType& result) {
  if (std::this_thread::get_id() == homeThread_) return Invoke(methodName, JavaArgs(args));
  if (result.kind != JavaKind::Void)
    throw JavaException("java.lang.IllegalStateException",
                        interfaceName_ + "." + methodName + " returns a value and can only be called on the thread that made the proxy");
  if (!homeQueue_)
    throw JavaException("java.lang.IllegalStateException",
                        "no host was running when the " + interfaceName_ + " proxy was made, so there is no main thread to hand " +
                            methodName + " to");
  // The posted action keeps the proxy and the arguments' handles until it has run.
  homeQueue_->Post([self = shared_from_this(), methodName, args = std::move(args)] {
    self->Invoke(methodName, JavaArgs(args));
  });
  return {};
}

}  // namespace Engine::Jni
