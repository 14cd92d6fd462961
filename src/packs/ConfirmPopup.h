// A yes-or-no question over the current page. Yes closes the popup and then runs the action it
// was given; No, the close button and the back key only close it. Yes and No ignore taps with
// two or more fingers on the screen and while the popup animates. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"
#include "ui/BasePopup.h"

namespace Quillfen {

class ConfirmPopup : public BasePopup {
 public:
  static void Describe(Engine::FieldBuilder<ConfirmPopup>& f) {
    f.Inherit<BasePopup>()
        .Field("messageText", &ConfirmPopup::messageText)
        .Field("yesBtn", &ConfirmPopup::yesBtn)
        .Field("noBtn", &ConfirmPopup::noBtn);
  }

  void Ask(const std::string& message, std::function<void()> onYes);
  void OnYes();
  void OnCloseEvent() override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Engine::Ref<Engine::Text> messageText;
  Engine::Ref<Engine::Button> yesBtn;
  Engine::Ref<Engine::Button> noBtn;
  std::function<void()> onYes_;
};

}  // namespace Quillfen
