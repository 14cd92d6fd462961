// A dismissable notice that the game is needed: a tap anywhere on its background closes it.
// Only the window manager's ShowInstallMinecraftPopup opens it. Main thread only.
#pragma once

#include "platform/widgets/Button.h"
#include "ui/BasePopup.h"

namespace Quillfen {

class InstallMinecraftPopup : public BasePopup {
 public:
  static void Describe(Engine::FieldBuilder<InstallMinecraftPopup>& f) {
    f.Inherit<BasePopup>().Field("background", &InstallMinecraftPopup::background);
  }

  void OnCloseEvent() override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Engine::Ref<Engine::Button> background;
};

}  // namespace Quillfen
