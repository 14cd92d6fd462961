// Offers a rewarded ad before the mod list: yes plays one through the ads manager and opens the
// mod selection menu on either outcome; no closes the popup. Main thread only.
#pragma once

#include "platform/widgets/Button.h"
#include "ui/BasePopup.h"

namespace Quillfen {

class WatchAdPopup : public BasePopup {
 public:
  static void Describe(Engine::FieldBuilder<WatchAdPopup>& f) {
    f.Inherit<BasePopup>().Field("yesButton", &WatchAdPopup::yesButton).Field("noButton", &WatchAdPopup::noButton);
  }

  void OnYesButtonClick();
  void OnNoButtonClick();

 protected:
  // The base's creation and destruction steps are not run: its close button is not wired.
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void ShowRewardedAdsCallback();

  Engine::Ref<Engine::Button> yesButton;
  Engine::Ref<Engine::Button> noButton;
};

}  // namespace Quillfen
