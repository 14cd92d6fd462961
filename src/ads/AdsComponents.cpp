#include "ads/AdsComponents.h"

#include "ads/AdmobKeysInitializer.h"
#include "ads/InternetHelper.h"
#include "ads/TextDownloader.h"

namespace Quillfen {

void RegisterAdConfigComponents(Engine::TypeRegistry& registry) {
  registry.Register<::AdmobKeysInitializer>();
  registry.Register<::TextDownloader>();
  registry.Register<::InternetHelper>();
}

}  // namespace Quillfen
