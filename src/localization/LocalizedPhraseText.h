// Binds the text element on its object to one phrase of the phrase table: it shows the phrase in
// the table's current language (refreshed by the table, see LocalizedPhraseComponent), with the
// positional arguments Args substituted under composite-format rules ("{0}", "{{", "}}"), and
// FallbackText when the table has no translation.
//
// Without arguments the pattern is shown as written, braces and all. With at least one argument
// set, a pattern that cannot be formatted (a lone brace, a placeholder beyond the last argument)
// is shown unformatted, and a warning names the object, the phrase and the fault, once for each
// distinct pattern. Main thread only.
//
//   auto* label = go->AddComponent<Language::LocalizedPhraseText>();   // phraseName "step_of"
//   label->SetArg("1", 0);
//   label->SetArg("3", 1);                                             // "Step 1 of 3"
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/scene/TypeRegistry.h"
#include "platform/phrases/LocalizedPhraseComponent.h"

namespace Language {

class LocalizedPhraseText : public Engine::LocalizedPhraseComponent {
 public:
  // Shown when the phrase is not found; the element's authored text when left empty.
  std::string FallbackText;
  std::optional<std::vector<std::optional<std::string>>> Args;

  static void Describe(Engine::FieldBuilder<LocalizedPhraseText>& f) {
    f.Inherit<Engine::LocalizedPhraseComponent>()
        .Field("FallbackText", &LocalizedPhraseText::FallbackText)
        .Field("Args", &LocalizedPhraseText::Args);
  }

  // Stores `arg` as argument `index` (growing Args as needed) and refreshes at once when it
  // differs from what was there. A negative index does nothing.
  void SetArg(std::optional<std::string> arg, int index);

 protected:
  void OnCreate() override;
  void OnRefresh(const std::optional<Engine::PhraseTranslation>& translation) override;

 private:
  std::optional<std::string> warnedPattern_;
};

}  // namespace Language
