#include "platform/host/SharedLibrary.h"

#include <dlfcn.h>

#include "platform/host/Log.h"

namespace Engine {

void SharedLibrary::Open() {
  std::call_once(once_, [this] {
    handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* why = ::dlerror();
      error_ = std::string("cannot load ") + soname_ + (why ? std::string(": ") + why : std::string());
      Log::Warning(std::string("No ") + purpose_ + ": " + error_);
    }
  });
}

void* SharedLibrary::Symbol(const char* name) {
  Open();
  return handle_ ? ::dlsym(handle_, name) : nullptr;
}

std::string SharedLibrary::Error() {
  Open();
  return error_;
}

bool SharedLibrary::IsLoaded(const char* soname) {
  void* h = ::dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  if (h) ::dlclose(h);
  return h != nullptr;
}

}  // namespace Engine
