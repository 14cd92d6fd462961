// A Java interface implemented in C++: pass a shared_ptr to a proxy where the Java side expects
// an object of the interface, and the Java side's calls of the interface's methods arrive in
// Invoke, by method name.
//
// Threads: a proxy belongs to the thread that made it (the main thread, for app code). A call
// that the Java side makes on that thread runs Invoke at once, inside the call. A call from any
// other thread is handed over: it is posted to the main-thread queue of the host that was current
// when the proxy was made, and Invoke runs there at the start of a later frame; the Java caller
// gets no result back (so only methods returning void may be called from other threads). A
// caller on another thread holds an OutsideWork::Token across its call, as every worker that
// reports back does, so a headless host waits for the hand-over before it advances time. The
// host must outlive calls still arriving from other threads.
//
//   class Listener : public JavaProxy {
//    public:
//     Listener() : JavaProxy("org.example.Listener") {}
//     JavaValue Invoke(const std::string& method, const JavaArgs& args) override {
//       if (method == "onDone") Done(args.String(0));
//       return {};
//     }
//   };
//   someClass.CallStatic("SetListener", std::make_shared<Listener>());
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/jni/JavaObject.h"

namespace Engine {
class MainThreadQueue;
}

namespace Engine::Jni {

class JavaProxy : public std::enable_shared_from_this<JavaProxy> {
 public:
  explicit JavaProxy(std::string interfaceName);
  virtual ~JavaProxy() = default;
  JavaProxy(const JavaProxy&) = delete;
  JavaProxy& operator=(const JavaProxy&) = delete;

  const std::string& InterfaceName() const { return interfaceName_; }

  // One call of an interface method, on the proxy's own thread. The method is one the interface
  // declares; the arguments match its signature.
  virtual JavaValue Invoke(const std::string& methodName, const JavaArgs& args) = 0;

  // What the bridge does with a Java caller's call: at once on the proxy's thread, else handed
  // over as described above.
  JavaValue Dispatch(const std::string& methodName, std::vector<JavaValue> args, const JavaType& result);

 private:
  std::string interfaceName_;
  std::thread::id homeThread_;
  MainThreadQueue* homeQueue_ = nullptr;
};

}  // namespace Engine::Jni
