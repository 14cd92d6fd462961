#include "platform/jni/JavaRuntime.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/host/Exceptions.h"
#include "platform/jni/JavaClass.h"
#include "platform/jni/JavaException.h"
#include "platform/jni/JavaProxy.h"

namespace Engine::Jni {
namespace {

// Constant-initialised, so handles kept in statics may be released at exit in any order.
constinit std::atomic<long> liveHandles{0};

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const JavaClassDefinition>> classes;
  std::shared_ptr<JavaInstance> activity;  // the one activity object of the process

  Registry() { AddBuiltIns(); }

  void AddBuiltIns() {
    if (!activity) {
      activity = std::make_shared<JavaInstance>();
      activity->cls = std::make_shared<const JavaClassDefinition>(JavaRuntime::kActivityClass);
    }
    classes[JavaRuntime::kActivityClass] = activity->cls;
    std::weak_ptr<JavaInstance> current = activity;
    auto holder = std::make_shared<const JavaClassDefinition>(
        JavaClassDefinition(JavaRuntime::kActivityHolder)
            .AddStaticField(JavaRuntime::kCurrentActivityField, JavaType::Object(JavaRuntime::kActivityClass),
                            [current]() -> JavaValue { return JavaObject(current.lock()); }));
    classes[JavaRuntime::kActivityHolder] = holder;
  }
};

Registry& R() {
  static Registry registry;
  return registry;
}

std::string ArgumentList(const std::vector<JavaValue>& args) {
  std::string text = "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) text += ", ";
    if (KindOf(args[i]) == JavaKind::Object) {
      const auto& object = std::get<JavaObject>(args[i]);
      text += object.IsNull() ? "null" : object.ClassName();
    } else {
      text += JavaType{KindOf(args[i]), {}}.Name();
    }
  }
  return text + ")";
}

// Runs a body of a registered class; what it throws that is not a JavaException becomes one.
template <class F>
JavaValue RunBody(F&& body) {
  try {
    return body();
  } catch (const JavaException&) {
    throw;
  } catch (const std::exception& e) {
    throw JavaException("java.lang.RuntimeException", e.what());
  } catch (...) {
    throw JavaException("java.lang.RuntimeException", "an unknown error");
  }
}

void CheckResult(const JavaClassDefinition& cls, const JavaClassDefinition::Method& m, const JavaValue& value) {
  if (KindOf(value) != m.result.kind)
    throw JavaException("java.lang.IllegalStateException",
                        cls.Name() + "." + m.Signature() + " returned a " + JavaType{KindOf(value), {}}.Name());
}

JavaValue CallOn(const std::shared_ptr<const JavaClassDefinition>& cls, const std::shared_ptr<JavaInstance>& self,
                 bool isStatic, const std::string& method, std::vector<JavaValue> args, const JavaType& result) {
  const JavaClassDefinition::Method* m = cls->FindMethod(method, args, result, isStatic);
  if (!m)
    throw JavaException("java.lang.NoSuchMethodError",
                        std::string("no ") + (isStatic ? "static " : "") + "method " + result.Name() + " " + method +
                            ArgumentList(args) + " in " + cls->Name());
  if (!isStatic && self->proxy) return self->proxy->Dispatch(method, std::move(args), result);
  JavaValue value;
  if (isStatic) {
    value = RunBody([&] { return m->staticBody(JavaArgs(args)); });
  } else {
    if (!m->instanceBody)
      throw JavaException("java.lang.AbstractMethodError", cls->Name() + "." + m->Signature());
    value = RunBody([&] { return m->instanceBody(*self, JavaArgs(args)); });
  }
  CheckResult(*cls, *m, value);
  return value;
}

JavaValue GetField(const JavaClassDefinition& cls, const std::string& field, const JavaType& type) {
  const JavaClassDefinition::Field* f = cls.FindStaticField(field);
  if (!f || f->type.kind != type.kind)
    throw JavaException("java.lang.NoSuchFieldError", "no static field " + type.Name() + " " + field + " in " + cls.Name());
  JavaValue value = RunBody([&] { return f->get(); });
  if (KindOf(value) != f->type.kind)
    throw JavaException("java.lang.IllegalStateException", cls.Name() + "." + field + " holds a value of the wrong type");
  return value;
}

}  // namespace

namespace detail {

void CountHandle(long delta) { liveHandles.fetch_add(delta, std::memory_order_relaxed); }

JavaValue CallObject(const JavaObject& self, bool isStatic, const std::string& method, std::vector<JavaValue> args,
                     const JavaType& result) {
  if (self.IsNull()) throw NullReferenceException("The Java object is null (calling " + method + ")");
  const auto& instance = self.SharedInstance();
  return CallOn(instance->cls, instance, isStatic, method, std::move(args), result);
}

JavaValue GetStaticOfObject(const JavaObject& self, const std::string& field, const JavaType& type) {
  if (self.IsNull()) throw NullReferenceException("The Java object is null (reading " + field + ")");
  return GetField(*self.Instance()->cls, field, type);
}

JavaObject NewObject(const std::string& className, std::vector<JavaValue> args) {
  auto cls = JavaRuntime::FindClass(className);
  if (cls->IsInterface())
    throw JavaException("java.lang.InstantiationException", className + " is an interface");
  const JavaClassDefinition::Constructor* c = cls->FindConstructor(args);
  if (!c) throw JavaException("java.lang.NoSuchMethodError", "no constructor " + className + ArgumentList(args));
  auto instance = std::make_shared<JavaInstance>();
  instance->cls = cls;
  if (c->body)
    RunBody([&] {
      c->body(*instance, JavaArgs(args));
      return JavaValue();
    });
  return JavaObject(std::move(instance));
}

JavaValue CallClassStatic(const JavaClass& cls, const std::string& method, std::vector<JavaValue> args,
                          const JavaType& result) {
  if (cls.IsNull()) throw NullReferenceException("The Java class is null (calling " + method + ")");
  return CallOn(cls.Definition(), nullptr, true, method, std::move(args), result);
}

JavaValue GetStaticOfClass(const JavaClass& cls, const std::string& field, const JavaType& type) {
  if (cls.IsNull()) throw NullReferenceException("The Java class is null (reading " + field + ")");
  return GetField(*cls.Definition(), field, type);
}

}  // namespace detail

void JavaRuntime::Register(JavaClassDefinition definition) {
  auto shared = std::make_shared<const JavaClassDefinition>(std::move(definition));
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  r.classes[shared->Name()] = std::move(shared);
}

void JavaRuntime::Unregister(const std::string& name) {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  r.classes.erase(name);
}

bool JavaRuntime::IsRegistered(const std::string& name) {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  return r.classes.count(name) > 0;
}

std::shared_ptr<const JavaClassDefinition> JavaRuntime::FindClass(const std::string& name) {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  auto it = r.classes.find(name);
  if (it == r.classes.end()) throw JavaException("java.lang.ClassNotFoundException", name);
  return it->second;
}

std::vector<std::string> JavaRuntime::RegisteredNames() {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> names;
  for (const auto& [name, cls] : r.classes) names.push_back(name);
  return names;
}

void JavaRuntime::ResetToBuiltIns() {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  r.classes.clear();
  r.AddBuiltIns();
}

long JavaRuntime::LiveHandles() { return liveHandles.load(std::memory_order_relaxed); }

}  // namespace Engine::Jni
