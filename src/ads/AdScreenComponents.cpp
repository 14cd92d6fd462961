#include "ads/AdScreenComponents.h"

#include "ads/ConsentPage.h"
#include "ads/WatchAdPopup.h"

namespace Quillfen {

void RegisterAdScreenComponents(Engine::TypeRegistry& registry) {
  registry.Register<UI::ConsentPage>();
  registry.Register<WatchAdPopup>();
}

}  // namespace Quillfen
