// One authored string of a TextLocalization: the text shown in one language.
//
//   Language::LocalizedString{Engine::SystemLanguage::Russian, "Готово"}
#pragma once

#include <string>

#include "platform/scene/SystemLanguageField.h"

namespace Language {

struct LocalizedString {
  Engine::SystemLanguage Language = Engine::SystemLanguage::English;
  std::string Item;

  LocalizedString() = default;
  LocalizedString(Engine::SystemLanguage language, std::string item) : Language(language), Item(std::move(item)) {}

  static void Describe(Engine::FieldBuilder<LocalizedString>& f) {
    f.Field("Language", &LocalizedString::Language).Field("Item", &LocalizedString::Item);
  }
};

}  // namespace Language
