#include "localization/ImageLocalization.h"

#include <string>

#include "localization/NowLanguage.h"
#include "platform/host/Log.h"

namespace Language {

void ImageLocalization::OnCreate() {
  _image = GetComponent<Engine::Image>();
  std::string repeated;
  for (const auto& entry : localizedImages) {
    if (!_localizedImages.emplace(entry.Language, entry.Item).second)
      repeated += (repeated.empty() ? "" : ", ") + std::string(Engine::SystemLanguageName(entry.Language));
  }
  if (!repeated.empty())
    Engine::Log::Warning(DescriptiveText() + ": more than one picture for " + repeated + "; the first one is used");
}

void ImageLocalization::OnFirstFrame() {
  NowLanguage& now = NowLanguage::Instance();
  ChangeLanguage(now.Language());
  now.OnLanguageChange.AddListener(this, [this](Engine::SystemLanguage language) { ChangeLanguage(language); });
  listening_ = true;
}

void ImageLocalization::OnDestroy() {
  if (NowLanguage* now = NowLanguage::Existing(); now && listening_) now->OnLanguageChange.RemoveListener(this);
}

void ImageLocalization::ChangeLanguage(Engine::SystemLanguage language) {
  auto it = _localizedImages.find(language);
  if (it == _localizedImages.end()) it = _localizedImages.find(Engine::SystemLanguage::English);
  if (it == _localizedImages.end()) {
    if (!reportedMissing_) {
      std::string wanted(Engine::SystemLanguageName(language));
      if (language != Engine::SystemLanguage::English) wanted += " nor for English";
      Engine::Log::Warning(DescriptiveText() + ": no picture for " + wanted + "; the picture stays as it is");
    }
    reportedMissing_ = true;
    return;
  }
  _image->SetSprite(it->second);
}

}  // namespace Language
