#include "platform/host/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/host/Exceptions.h"

namespace Engine {

std::string Demangle(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(mangled);
}

std::string ShortName(const std::string& qualified) {
  // The last "::" outside template brackets.
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i + 1 < qualified.size(); ++i) {
    char c = qualified[i];
    if (c == '<') ++depth;
    else if (c == '>') --depth;
    else if (depth == 0 && c == ':' && qualified[i + 1] == ':') start = i + 2;
  }
  return qualified.substr(start);
}

std::string CurrentExceptionTypeName() {
  const std::type_info* t = abi::__cxa_current_exception_type();
  return t ? ShortName(Demangle(t->name())) : "unknown exception";
}

}  // namespace Engine
