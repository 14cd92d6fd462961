// The error the bridge raises when the Java side fails: a class or method that does not exist, a
// call whose arguments or result do not match the method, or an exception thrown by the method.
// It is not caught inside the bridge; it reaches the caller of the call that failed, and every
// handle taken for that call has been released by then.
//
//   try { plugin.CallStatic("Init", activity); }
//   catch (const Engine::Jni::JavaException& e) { e.JavaClassName(); /* "java.lang.NoSuchMethodError" */ }
#pragma once

#include <stdexcept>
#include <string>

namespace Engine::Jni {

class JavaException : public std::runtime_error {
 public:
  JavaException(std::string javaClassName, const std::string& message)
      : std::runtime_error(javaClassName + ": " + message), javaClassName_(std::move(javaClassName)) {}

  // The Java exception's class, e.g. "java.lang.ClassNotFoundException".
  const std::string& JavaClassName() const { return javaClassName_; }

 private:
  std::string javaClassName_;
};

}  // namespace Engine::Jni
