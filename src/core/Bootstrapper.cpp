#include "core/Bootstrapper.h"

#include "core/Contracts/IAdsManager.h"
#include "core/Contracts/ISoundsManager.h"
#include "core/Contracts/ITweenController.h"
#include "core/Contracts/IWindowsManager.h"
#include "core/ServiceLocator/ServiceLocatorManager.h"
#include "core/UiPageController.h"

namespace {
template <class Contract>
void RegisterSceneService() {
  Packages::ServiceLocator::ServiceLocatorManager::Instance().Register<Contract>(
      Engine::FindFirstObjectOfType<Contract>());
}
}  // namespace

void Bootstrapper::ConfigureServices() {
  RegisterSceneService<Quillfen::IWindowsManager>();
  RegisterSceneService<Quillfen::ISoundsManager>();
  RegisterSceneService<Quillfen::IAdsManager>();
  RegisterSceneService<ITweenController>();
  Packages::ServiceLocator::ServiceLocatorManager::Instance().Register<Quillfen::IUiPageController>(
      std::make_shared<Quillfen::UiPageController>(256));
}
