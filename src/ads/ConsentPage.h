// The first-run consent page: a main sub-page with the consent text and a settings sub-page with
// two switches (personalized AdMob ads, Unity Ads consent). Each switch change is stored at
// once; accepting stores both positions and lets the window manager show the main menu.
// Main thread only.
#pragma once

#include <string>

#include "core/Contracts/IAdsManager.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Toggle.h"
#include "ui/BasePopup.h"

namespace Quillfen::UI {

class ConsentPage : public BasePopup {
 public:
  static void Describe(Engine::FieldBuilder<ConsentPage>& f) {
    f.Inherit<BasePopup>()
        .Field("admobToggle", &ConsentPage::admobToggle)
        .Field("unityAdsToggle", &ConsentPage::unityAdsToggle)
        .Field("settingsButton", &ConsentPage::settingsButton)
        .Field("acceptButton", &ConsentPage::acceptButton)
        .Field("admobPolicyButton", &ConsentPage::admobPolicyButton)
        .Field("unityPolicyButton", &ConsentPage::unityPolicyButton)
        .Field("mainSubPage", &ConsentPage::mainSubPage)
        .Field("settingsSubPage", &ConsentPage::settingsSubPage)
        .Field("settingsTextHeader", &ConsentPage::settingsTextHeader)
        .Field("admobPolicyUrl", &ConsentPage::admobPolicyUrl)
        .Field("unityPolicyUrl", &ConsentPage::unityPolicyUrl);
  }

  // Shows the main sub-page (does not change which one the settings button thinks is shown).
  void ShowConsentText();
  // Switches between the main and the settings sub-page.
  void ShowToggles();

 protected:
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  Engine::Ref<Engine::Toggle> admobToggle;
  Engine::Ref<Engine::Toggle> unityAdsToggle;
  Engine::Ref<Engine::Button> settingsButton;
  Engine::Ref<Engine::Button> acceptButton;
  Engine::Ref<Engine::Button> admobPolicyButton;
  Engine::Ref<Engine::Button> unityPolicyButton;
  Engine::Ref<Engine::GameObject> mainSubPage;
  Engine::Ref<Engine::GameObject> settingsSubPage;
  Engine::Ref<Engine::GameObject> settingsTextHeader;
  // The networks' privacy policy pages (settings).
  std::string admobPolicyUrl = "https://policies.google.com/technologies/ads";
  std::string unityPolicyUrl = "https://unity.com/legal/game-player-and-app-user-privacy-policy";
  bool showToggles = false;
  Engine::Ref<IAdsManager> adsManager;
};

}  // namespace Quillfen::UI
