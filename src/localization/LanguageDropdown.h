// The dropdown that sets NowLanguage: it lists NowLanguage's languages by their own names
// ("English", "Русский", "Bahasa Indonesia"), selects the current one, and sets NowLanguage when
// the user picks another.
//
// The options are appended at creation after any authored ones; option i of those appended
// stands for PossibleLanguages[i], and picking an authored option changes nothing. Both
// listeners (on NowLanguage and on the dropdown) are removed when the component is destroyed.
// Main thread only.
#pragma once

#include <map>
#include <string>

#include "platform/host/Component.h"
#include "platform/host/SystemLanguage.h"
#include "platform/widgets/Dropdown.h"

namespace Language {

class LanguageDropdown : public Engine::Behaviour {
 public:
  // The display name of each language the dropdown knows, filled at creation.
  const std::map<Engine::SystemLanguage, std::string>& DropdownItemsLocalization() const {
    return _dropdownItemsLocalization;
  }

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  void SetLanguage(int dropdownIndex);
  void LanguageChange(Engine::SystemLanguage language);

  Engine::Ref<Engine::Dropdown> _dropdown;
  std::map<Engine::SystemLanguage, std::string> _dropdownItemsLocalization;
  int firstLanguageOption_ = 0;  // options authored in front of the languages
  bool listening_ = false;
};

}  // namespace Language
