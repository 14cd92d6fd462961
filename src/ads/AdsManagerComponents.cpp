#include "ads/AdsManagerComponents.h"

#include "ads/AdsManager.h"

void RegisterAdsManagerComponents(Engine::TypeRegistry& registry) { registry.Register<Quillfen::AdsManager>(); }
