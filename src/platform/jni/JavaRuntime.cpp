#include "platform/jni/JavaRuntime.h"

#include <atomic>

#include "platform/host/Exceptions.h"
#include "platform/host/PerHost.h"
#include "platform/jni/InProcessJava.h"
#include "platform/jni/JavaClass.h"
#include "platform/jni/JavaException.h"

namespace Engine::Jni {
namespace {

// Per process: handles of every host count (a leak check compares them). Constant-initialised,
// so handles kept in statics may be released at exit in any order.
constinit std::atomic<long> liveHandles{0};

// The current host's Java side. Late: the app's state, which may still hold handles, goes first.
// Handles keep only a weak pointer to it, so one that outlives it fails cleanly.
PerHost<std::shared_ptr<JavaBackend>, Host::Teardown::Late> backendOfHost;

std::shared_ptr<JavaBackend> BackendOf(const std::weak_ptr<JavaBackend>& weak, const std::string& what) {
  auto backend = weak.lock();
  if (!backend)
    throw JavaException("java.lang.IllegalStateException", "the Java side that made this handle has gone (" + what + ")");
  return backend;
}

}  // namespace

namespace detail {

void CountHandle(long delta) { liveHandles.fetch_add(delta, std::memory_order_relaxed); }

JavaValue CallObject(const JavaObject& self, bool isStatic, const std::string& method, std::vector<JavaValue> args,
                     const JavaType& result) {
  if (self.IsNull()) throw NullReferenceException("The Java object is null (calling " + method + ")");
  auto backend = BackendOf(self.Instance()->backend, method);
  if (isStatic) return backend->CallStatic(*self.Instance()->cls, method, std::move(args), result);
  return backend->Call(self, method, std::move(args), result);
}

JavaValue GetStaticOfObject(const JavaObject& self, const std::string& field, const JavaType& type) {
  if (self.IsNull()) throw NullReferenceException("The Java object is null (reading " + field + ")");
  return BackendOf(self.Instance()->backend, field)->GetStatic(*self.Instance()->cls, field, type);
}

JavaObject NewObject(const std::string& className, std::vector<JavaValue> args) {
  return JavaRuntime::Current().NewObject(className, std::move(args));
}

JavaValue CallClassStatic(const JavaClass& cls, const std::string& method, std::vector<JavaValue> args,
                          const JavaType& result) {
  if (cls.IsNull()) throw NullReferenceException("The Java class is null (calling " + method + ")");
  return BackendOf(cls.Backend(), method)->CallStatic(*cls.Definition(), method, std::move(args), result);
}

JavaValue GetStaticOfClass(const JavaClass& cls, const std::string& field, const JavaType& type) {
  if (cls.IsNull()) throw NullReferenceException("The Java class is null (reading " + field + ")");
  return BackendOf(cls.Backend(), field)->GetStatic(*cls.Definition(), field, type);
}

}  // namespace detail

JavaBackend& JavaRuntime::Current() {
  std::shared_ptr<JavaBackend>& slot = *backendOfHost;
  if (!slot) slot = InProcessJava::Create();
  return *slot;
}

void JavaRuntime::Install(Host& host, std::shared_ptr<JavaBackend> backend) {
  backendOfHost.For(host) = std::move(backend);
}

InProcessJava& JavaRuntime::InProcess() {
  auto* java = dynamic_cast<InProcessJava*>(&Current());
  if (!java) throw InvalidOperationException("This host's Java side is not the in-process one");
  return *java;
}

void JavaRuntime::Register(JavaClassDefinition definition) { InProcess().Register(std::move(definition)); }
void JavaRuntime::Unregister(const std::string& name) { InProcess().Unregister(name); }
bool JavaRuntime::IsRegistered(const std::string& name) { return InProcess().IsRegistered(name); }

long JavaRuntime::LiveHandles() { return liveHandles.load(std::memory_order_relaxed); }

}  // namespace Engine::Jni
