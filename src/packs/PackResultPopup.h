// The outcome of a change on the pack screens, an import of dropped files, or a folder choice:
// a title (done, or not done) and the message, with an OK button. Main thread only.
#pragma once

#include <string>

#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"
#include "ui/BasePopup.h"

namespace Quillfen {

class PackResultPopup : public BasePopup {
 public:
  static void Describe(Engine::FieldBuilder<PackResultPopup>& f) {
    f.Inherit<BasePopup>()
        .Field("titleText", &PackResultPopup::titleText)
        .Field("messageText", &PackResultPopup::messageText)
        .Field("okBtn", &PackResultPopup::okBtn);
  }

  void SetResult(bool ok, const std::string& message);
  void OnCloseEvent() override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Engine::Ref<Engine::Text> titleText;
  Engine::Ref<Engine::Text> messageText;
  Engine::Ref<Engine::Button> okBtn;
};

}  // namespace Quillfen
