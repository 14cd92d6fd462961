#include "localization/LocalizationComponents.h"

#include "localization/ImageLocalization.h"
#include "localization/LanguageDropdown.h"
#include "localization/LocalizedPhraseText.h"
#include "localization/PhraseTableImmortal.h"
#include "localization/TextLocalization.h"
#if QF_HAS_BASE_POPUP
#include "localization/LanguagePopup.h"
#endif

namespace Language {

void RegisterLocalizationComponents(Engine::TypeRegistry& registry) {
  registry.Register<TextLocalization>();
  registry.Register<ImageLocalization>();
  registry.Register<LanguageDropdown>();
#if QF_HAS_BASE_POPUP
  registry.Register<LanguagePopup>();
#endif
}

void RegisterPhraseComponents(Engine::TypeRegistry& registry) {
  registry.Register<LocalizedPhraseText>();
  registry.Register<PhraseTableImmortal>();
}

}  // namespace Language
