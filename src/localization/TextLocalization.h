// Gives the text element on its object one string per language, following NowLanguage: the
// string of the current language, else the English one, else the text stays as it is; after
// each change the element's height is re-fitted to its text (TextAutoSize).
//
// Authored: OnAwakeLocalizedTexts, loaded at creation. A language listed twice is an authoring
// fault: it is reported once as a warning and the first entry wins. The listener on NowLanguage
// is added before the first frame and removed when the component is destroyed (it is still
// called while the component is disabled). Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "localization/LocalizedString.h"
#include "localization/TextAutoSize.h"
#include "platform/host/Component.h"
#include "platform/widgets/Text.h"

namespace Language {

class TextLocalization : public Engine::Behaviour {
 public:
  std::vector<LocalizedString> OnAwakeLocalizedTexts;

  static void Describe(Engine::FieldBuilder<TextLocalization>& f) {
    f.Field("OnAwakeLocalizedTexts", &TextLocalization::OnAwakeLocalizedTexts);
  }

  // Replaces the strings in use, unless `locales` is empty; the text is not refreshed.
  void SetLocales(const std::vector<LocalizedString>& locales);
  void SetTextToActualLanguage();

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  void Initialise();
  void SetTextToLanguage(Engine::SystemLanguage language);

  Engine::Ref<Engine::Text> _textMesh;
  std::unique_ptr<TextAutoSize> _textAutoSize;
  std::map<Engine::SystemLanguage, std::string> _localizedTexts;
  bool _isInitialized = false;
  bool listening_ = false;
};

}  // namespace Language
