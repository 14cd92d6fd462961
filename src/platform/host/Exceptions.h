// The errors that app code raises where it is meant to fail. The host's guard catches whatever
// escapes a hook, routine step, listener or callback, logs it at error level and goes on.
#pragma once

#include <stdexcept>
#include <string>

namespace Engine {

struct NullReferenceException : std::runtime_error {
  explicit NullReferenceException(const std::string& what) : std::runtime_error(what) {}
};
struct InvalidCastException : std::runtime_error {
  explicit InvalidCastException(const std::string& what) : std::runtime_error(what) {}
};
struct ArgumentOutOfRangeException : std::out_of_range {
  explicit ArgumentOutOfRangeException(const std::string& what) : std::out_of_range(what) {}
};
struct IndexOutOfRangeException : std::out_of_range {
  explicit IndexOutOfRangeException(const std::string& what) : std::out_of_range(what) {}
};
struct InvalidOperationException : std::logic_error {
  explicit InvalidOperationException(const std::string& what) : std::logic_error(what) {}
};

// Demangled name of the exception currently being handled, for log lines.
std::string CurrentExceptionTypeName();

}  // namespace Engine
