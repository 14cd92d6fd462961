#include "localization/LocalizedPhraseText.h"

#include "platform/host/Log.h"
#include "platform/phrases/CompositeFormat.h"
#include "platform/widgets/Text.h"

namespace Language {

namespace {
Engine::Text& TextOn(const Engine::Component& component) {
  Engine::Text* text = component.GetComponent<Engine::Text>();
  if (!text) throw Engine::NullReferenceException(component.DescriptiveText() + " has no Text on its object");
  return *text;
}
}  // namespace

void LocalizedPhraseText::OnCreate() {
  if (FallbackText.empty()) FallbackText = TextOn(*this).text();
}

void LocalizedPhraseText::OnRefresh(const std::optional<Engine::PhraseTranslation>& translation) {
  Engine::Text& element = TextOn(*this);
  const std::string& pattern = translation ? translation->text : FallbackText;
  if (!Args || Args->empty()) {
    element.SetText(pattern);
    return;
  }
  Engine::CompositeFormatResult result = Engine::CompositeFormat::Format(pattern, *Args);
  if (!result.ok() && warnedPattern_ != pattern) {
    warnedPattern_ = pattern;
    Engine::Log::Warning(DescriptiveText() + ": the text of phrase \"" + phraseName + "\" cannot be formatted (" +
                         result.error + " at byte " + std::to_string(result.errorOffset) +
                         "); it is shown unformatted");
  }
  element.SetText(std::move(result.text));
}

void LocalizedPhraseText::SetArg(std::optional<std::string> arg, int index) {
  if (index < 0) return;
  auto needed = static_cast<size_t>(index) + 1;
  if (!Args) Args.emplace(needed);
  if (Args->size() < needed) Args->resize(needed);
  auto& slot = (*Args)[static_cast<size_t>(index)];
  if (slot == arg) return;
  slot = std::move(arg);
  RefreshNow();
}

}  // namespace Language
