#include "localization/LocalizationComponents.h"

#include "localization/ImageLocalization.h"
#include "localization/LanguageDropdown.h"
#include "localization/LanguagePopup.h"
#include "localization/LocalizedPhraseText.h"
#include "localization/PhraseTableImmortal.h"
#include "localization/TextLocalization.h"

namespace Language {

void RegisterLocalizationComponents(Engine::TypeRegistry& registry) {
  registry.Register<TextLocalization>();
  registry.Register<ImageLocalization>();
  registry.Register<LanguageDropdown>();
  registry.Register<LanguagePopup>();
}

void RegisterPhraseComponents(Engine::TypeRegistry& registry) {
  registry.Register<LocalizedPhraseText>();
  registry.Register<PhraseTableImmortal>();
}

}  // namespace Language
