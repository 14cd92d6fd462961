// The one boundary between the host and app code: runs `body`, and if an exception escapes,
// writes it to the log at error level ("NullReferenceException in Canvas/menu (MainMenu).OnFirstFrame: ...")
// and returns false, so the frame goes on.
#pragma once

#include <string_view>
#include <utility>

#include "platform/host/Exceptions.h"
#include "platform/host/Log.h"

namespace Engine {

class Object;

void ReportGuardedException(std::string_view where, const Object* object);

template <class F>
bool Guard(std::string_view where, F&& body, const Object* object = nullptr) {
  try {
    std::forward<F>(body)();
    return true;
  } catch (...) {
    ReportGuardedException(where, object);
    return false;
  }
}

}  // namespace Engine
