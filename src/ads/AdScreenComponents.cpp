#include "ads/AdScreenComponents.h"

#include "ads/ConsentPage.h"
#include "ads/NativeAdsManager.h"
#include "ads/WatchAdPopup.h"

namespace Quillfen {

void RegisterAdScreenComponents(Engine::TypeRegistry& registry) {
  registry.Register<UI::ConsentPage>();
  registry.Register<WatchAdPopup>();
  registry.Register<NativeAdsManager>();
}

}  // namespace Quillfen
