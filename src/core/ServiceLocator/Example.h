// The locator's sample: registered at every start, next to the app's own services.
#pragma once

#include "core/ServiceLocator/ServiceLocatorManager.h"
#include "platform/host/Component.h"

namespace Packages::ServiceLocator::Example {

class IExampleLog {
 public:
  virtual ~IExampleLog() = default;
  virtual void LogExample() = 0;
};

class ExampleProductionLog : public Engine::Object, public IExampleLog {
 public:
  ExampleProductionLog();
  void LogExample() override;
};

class ExampleDebugLog : public Engine::Object, public IExampleLog {
 public:
  void LogExample() override;
};

struct ExampleBootstrap {
  // Runs once after the first scene has loaded.
  static void ConfigureServices();
};

// Wherever a scene carries it: logs through the registered IExampleLog before its first frame.
class ExampleGame : public Engine::Behaviour {
 public:
  Engine::Ref<IExampleLog> ExampleLog() const;

 protected:
  void OnFirstFrame() override;
};

}  // namespace Packages::ServiceLocator::Example
