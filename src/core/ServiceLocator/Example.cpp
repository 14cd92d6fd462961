#include "core/ServiceLocator/Example.h"

namespace Packages::ServiceLocator::Example {

ExampleProductionLog::ExampleProductionLog() { Engine::Log::Info("ExampleProductionLog"); }
void ExampleProductionLog::LogExample() { Engine::Log::Info("Log Production Class"); }
void ExampleDebugLog::LogExample() { Engine::Log::Info("Log Debug Class"); }

void ExampleBootstrap::ConfigureServices() {
  ServiceLocatorManager::Instance().Register<IExampleLog>(std::make_shared<ExampleProductionLog>());
}

Engine::Ref<IExampleLog> ExampleGame::ExampleLog() const {
  return ServiceLocatorManager::Instance().Resolve<IExampleLog>();
}

void ExampleGame::OnFirstFrame() { ExampleLog()->LogExample(); }

}  // namespace Packages::ServiceLocator::Example
