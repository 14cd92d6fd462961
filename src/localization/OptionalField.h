// Lets scene files author a value that may be absent: null (or a missing member) is absent,
// anything else is read as the value.
#pragma once

#include <optional>

#include "platform/scene/TypeRegistry.h"

namespace Engine {

template <class T>
struct FieldTraits<std::optional<T>> {
  static void Read(const Json& v, std::optional<T>& f, BindContext& ctx) {
    if (v.is_null()) {
      f.reset();
      return;
    }
    f.emplace();
    FieldTraits<T>::Read(v, *f, ctx);
  }
};

}  // namespace Engine
