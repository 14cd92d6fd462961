#include "platform/phrases/LocalizedPhraseComponent.h"

namespace Engine {

void LocalizedPhraseComponent::RefreshNow() { OnRefresh(PhraseTable::Shared().GetTranslation(phraseName)); }

void LocalizedPhraseComponent::OnEnable() {
  PhraseTable::Shared().Enlist(this);
  RefreshNow();
}

void LocalizedPhraseComponent::OnDisable() { PhraseTable::Shared().Dismiss(this); }

}  // namespace Engine
