#include "platform/host/Guard.h"

#include <exception>

#include <fmt/format.h>

#include "platform/host/Object.h"

namespace Engine {

void ReportGuardedException(std::string_view where, const Object* object) {
  std::string type = CurrentExceptionTypeName();
  std::string what;
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "(no message)";
  }
  if (object)
    Log::Error(fmt::format("{} in {}.{}: {}", type, object->DescriptiveText(), where, what));
  else
    Log::Error(fmt::format("{} in {}: {}", type, where, what));
}

}  // namespace Engine
