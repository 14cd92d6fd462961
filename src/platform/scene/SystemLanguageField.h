// Lets scene files name a system language ("Russian") where a language field is authored, as
// well as give its number (30).
#pragma once

#include <utility>

#include "platform/host/SystemLanguage.h"
#include "platform/scene/TypeRegistry.h"

namespace Engine {

template <>
struct EnumNames<SystemLanguage> {
  static constexpr const auto& values = kSystemLanguageNames;
};

}  // namespace Engine
