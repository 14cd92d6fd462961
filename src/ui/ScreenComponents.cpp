#include "ui/ScreenComponents.h"

#include "ui/DisclaimerPopup.h"
#include "ui/HelpPopup.h"
#include "ui/MainMenu.h"
#include "ui/PrivacyPolicyScreen.h"

namespace Quillfen {

void RegisterScreenComponents(Engine::TypeRegistry& registry) {
  registry.Register<MainMenu>();
  registry.Register<HelpPopup>();
  registry.Register<DisclaimerPopup>();
  registry.Register<PrivacyPolicyScreen>();
}

}  // namespace Quillfen
