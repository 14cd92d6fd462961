#include "localization/TextLocalization.h"

#include "localization/NowLanguage.h"
#include "platform/host/Log.h"

namespace Language {

void TextLocalization::Initialise() {
  if (_isInitialized) return;
  _textMesh = GetComponent<Engine::Text>();
  _textAutoSize = std::make_unique<TextAutoSize>(Engine::RectTransform::Of(gameObject()), _textMesh.Get());
  _isInitialized = true;
}

void TextLocalization::OnCreate() {
  Initialise();
  _localizedTexts.clear();
  SetLocales(OnAwakeLocalizedTexts);
}

void TextLocalization::OnFirstFrame() {
  NowLanguage& now = NowLanguage::Instance();
  SetTextToLanguage(now.Language());
  now.OnLanguageChange.AddListener(this, [this](Engine::SystemLanguage language) { SetTextToLanguage(language); });
  listening_ = true;
}

void TextLocalization::OnDestroy() {
  if (NowLanguage* now = NowLanguage::Existing(); now && listening_) now->OnLanguageChange.RemoveListener(this);
}

void TextLocalization::SetLocales(const std::vector<LocalizedString>& locales) {
  if (locales.empty()) return;
  std::map<Engine::SystemLanguage, std::string> texts;
  std::string repeated;
  for (const auto& entry : locales) {
    if (!texts.emplace(entry.Language, entry.Item).second)
      repeated += (repeated.empty() ? "" : ", ") + std::string(Engine::SystemLanguageName(entry.Language));
  }
  if (!repeated.empty())
    Engine::Log::Warning(DescriptiveText() + ": more than one string for " + repeated + "; the first one is used");
  _localizedTexts = std::move(texts);
}

void TextLocalization::SetTextToActualLanguage() { SetTextToLanguage(NowLanguage::Instance().Language()); }

void TextLocalization::SetTextToLanguage(Engine::SystemLanguage language) {
  Initialise();
  auto it = _localizedTexts.find(language);
  if (it == _localizedTexts.end()) it = _localizedTexts.find(NowLanguage::Instance().PossibleLanguages.front());
  if (it != _localizedTexts.end()) _textMesh->SetText(it->second);
  _textAutoSize->ReboundRectTransformHeightFitText();
}

}  // namespace Language
