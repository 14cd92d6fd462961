// The home screen: buttons to the mod list (through the watch-ad popup), My packs, the help
// screen, the language screen and the privacy policy; a sound switch; and a picture of the phrase table's
// current language (Russian, Indonesian, else English), refreshed on each language change.
//
// The navigation buttons ignore taps with two or more fingers on the screen and while the
// entrance or exit plays, and click before they navigate. The sound switch clicks after
// switching, so the click is heard only when sound goes on. Main thread only.
#pragma once

#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Toggle.h"
#include "ui/BasePopup.h"

namespace Quillfen {

class MainMenu : public BasePopup {
 public:
  static void Describe(Engine::FieldBuilder<MainMenu>& f) {
    f.Inherit<BasePopup>()
        .Field("toModDescriptions", &MainMenu::toModDescriptions)
        .Field("manualBtn", &MainMenu::manualBtn)
        .Field("languageBtn", &MainMenu::languageBtn)
        .Field("soundBtn", &MainMenu::soundBtn)
        .Field("privacyBtn", &MainMenu::privacyBtn)
        .Field("ruLangImage", &MainMenu::ruLangImage)
        .Field("enLangImage", &MainMenu::enLangImage)
        .Field("idLangImage", &MainMenu::idLangImage)
        .Field("myPacksBtn", &MainMenu::myPacksBtn);
  }

  void ToModDescriptions();
  void ShowManual();
  void ShowLanguageScreen();
  void ShowPrivacyScreen();
  void ShowMyPacks();
  void SoundToggleClick(bool isOn);
  // Shows exactly one of the three language pictures.
  void UpdateLangButton();

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  bool IgnoresTap() const;

  Engine::Ref<Engine::Button> toModDescriptions;
  Engine::Ref<Engine::Button> manualBtn;
  Engine::Ref<Engine::Button> languageBtn;
  Engine::Ref<Engine::Toggle> soundBtn;
  Engine::Ref<Engine::Button> privacyBtn;
  Engine::Ref<Engine::Image> ruLangImage;
  Engine::Ref<Engine::Image> enLangImage;
  Engine::Ref<Engine::Image> idLangImage;
  Engine::Ref<Engine::Button> myPacksBtn;  // may be absent
};

}  // namespace Quillfen
