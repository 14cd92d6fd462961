// A mod's description: paged panels with previous and next buttons, and the automatic and
// manual install buttons, which open the supported-versions popup for this screen's mod.
//
// The screen only keeps the pager buttons' interactable state in step with the centred panel
// (previous off on the first panel, next off on the last); moving the pager on their taps is
// the pager's own wiring. The install buttons ignore taps with two or more fingers on the screen
// and while the entrance or exit plays. A language change re-stacks the description's text
// blocks. Main thread only.
#pragma once

#include "platform/widgets/Button.h"
#include "platform/widgets/ScrollSnap.h"
#include "platform/widgets/VerticalLayoutGroup.h"
#include "ui/BasePopup.h"

namespace Quillfen {

class DescriptionPopup : public BasePopup {
 public:
  static void Describe(Engine::FieldBuilder<DescriptionPopup>& f) {
    f.Inherit<BasePopup>()
        .Field("id", &DescriptionPopup::id)
        .Field("versionWarningDisabled", &DescriptionPopup::versionWarningDisabled)
        .Field("installModAutoButton", &DescriptionPopup::installModAutoButton)
        .Field("installModManuallyButton", &DescriptionPopup::installModManuallyButton)
        .Field("contentLayout", &DescriptionPopup::contentLayout)
        .Field("scrollSnap", &DescriptionPopup::scrollSnap)
        .Field("previousButton", &DescriptionPopup::previousButton)
        .Field("nextButton", &DescriptionPopup::nextButton);
  }

  void InstallApp();
  void InstallAppManually();
  void OnPanelChanged(int current, int previous);
  void OnLanguageChanged();
  void OnCloseEvent() override;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  void Install(bool isAuto);

  int id = 0;
  bool versionWarningDisabled = false;
  Engine::Ref<Engine::Button> installModAutoButton;
  Engine::Ref<Engine::Button> installModManuallyButton;
  Engine::Ref<Engine::VerticalLayoutGroup> contentLayout;
  Engine::Ref<Engine::ScrollSnap> scrollSnap;
  Engine::Ref<Engine::Button> previousButton;
  Engine::Ref<Engine::Button> nextButton;
};

}  // namespace Quillfen
