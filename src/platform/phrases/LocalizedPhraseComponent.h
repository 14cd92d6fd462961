// The base of components that show a phrase of the shared phrase table.
//
// While the component is enabled, the table refreshes it: once when it is enabled, and again
// after every change of the current language and every load of the table. A refresh looks up
// `phraseName` and passes the translation (or none) to OnRefresh. RefreshNow does the same at
// once, enabled or not.
// OnEnable and OnDisable belong to this base (they enlist the component with the table and
// dismiss it); derived classes use the other hooks. Main thread only.
//
//   class PhraseLabel : public Engine::LocalizedPhraseComponent {
//    protected:
//     void OnRefresh(const std::optional<Engine::PhraseTranslation>& t) override {
//       GetComponent<Text>()->SetText(t ? t->text : "?");
//     }
//   };
#pragma once

#include <optional>
#include <string>

#include "platform/host/Component.h"
#include "platform/phrases/PhraseTable.h"
#include "platform/scene/TypeRegistry.h"

namespace Engine {

class LocalizedPhraseComponent : public Behaviour {
 public:
  // Authored: the name of the phrase this component shows.
  std::string phraseName;

  static void Describe(FieldBuilder<LocalizedPhraseComponent>& f) {
    f.Field("phraseName", &LocalizedPhraseComponent::phraseName);
  }

  // Looks the phrase up in the shared table now and calls OnRefresh with the result.
  void RefreshNow();

 protected:
  virtual void OnRefresh(const std::optional<PhraseTranslation>& translation) = 0;

  void OnEnable() final;
  void OnDisable() final;
};

}  // namespace Engine
