#include "ui/UiComponents.h"

#include "ui/AnimationElements.h"
#include "ui/BasePopup.h"
#include "ui/LinkChecker.h"
#include "ui/TweenController.h"
#include "ui/UiPage.h"

namespace Quillfen {

void RegisterUiComponents(Engine::TypeRegistry& registry) {
  registry.Register<UiPage>();
  registry.Register<ContentToUp>();
  registry.Register<BasePopup>();
  registry.Register<TweenController>();
  registry.Register<AnimationPositionElement>();
  registry.Register<AnimationAlphaElement>();
  registry.Register<LinkChecker>();
  registry.Register<MultipleLinkChecker>();
  registry.Register<SafeZoneFitter>();
}

}  // namespace Quillfen
