// The localization component types, for scene files.
#pragma once

#include "platform/scene/TypeRegistry.h"

namespace Language {
// TextLocalization, ImageLocalization, LanguageDropdown and LanguagePopup.
void RegisterLocalizationComponents(Engine::TypeRegistry& registry);
// LocalizedPhraseText and PhraseTableImmortal.
void RegisterPhraseComponents(Engine::TypeRegistry& registry);
}  // namespace Language
