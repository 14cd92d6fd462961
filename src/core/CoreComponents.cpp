#include "core/CoreComponents.h"

#include "core/AppCore.h"
#include "core/Bootstrapper.h"
#include "core/DoWithDelayUtil.h"
#include "core/ServiceLocator/Example.h"
#include "core/SingletonBase.h"
#include "core/SoundsManager.h"

namespace Quillfen {

void RegisterCoreComponents(Engine::TypeRegistry& registry) {
  registry.Register<::DontDestroyOnLoad>("DontDestroyOnLoad");
  registry.Register<DoWithDelayWorker>();
  registry.Register<AppCore>();
  registry.Register<::Bootstrapper>("Bootstrapper");
  registry.Register<SoundsManager>();
  registry.Register<Packages::ServiceLocator::Example::ExampleGame>();
}

}  // namespace Quillfen
