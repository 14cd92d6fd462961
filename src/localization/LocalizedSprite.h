// One authored picture of an ImageLocalization: the picture shown in one language.
//
//   Language::LocalizedSprite{Engine::SystemLanguage::Russian, {"pictures/flag_ru.png"}}
#pragma once

#include "platform/scene/SystemLanguageField.h"
#include "platform/scene/TypeRegistry.h"

namespace Language {

struct LocalizedSprite {
  Engine::SystemLanguage Language = Engine::SystemLanguage::English;
  Engine::AssetPath Item;

  LocalizedSprite() = default;
  LocalizedSprite(Engine::SystemLanguage language, Engine::AssetPath item) : Language(language), Item(std::move(item)) {}

  static void Describe(Engine::FieldBuilder<LocalizedSprite>& f) {
    f.Field("Language", &LocalizedSprite::Language).Field("Item", &LocalizedSprite::Item);
  }
};

}  // namespace Language
