// What the service locator reports, and the logger that receives it.
//
// The logger is an ordinary entry of the locator under the key IServiceLocatorManagerLogger:
// registering another object there replaces it (or, with one that is no logger, silences it).
#pragma once

#include <optional>

#include "core/ServiceLocator/ServiceLocatorManager.h"

namespace Packages::ServiceLocator {

enum class ServiceManagerLogType : int32_t { Registered = 0, Missing = 1, Resetting = 2 };

class ServiceLocatorManagerLogArgs {
 public:
  static ServiceLocatorManagerLogArgs Registered(ServiceLocatorManager* locator, const TypeKey& type,
                                                 Engine::Ref<Engine::Object> instance);
  static ServiceLocatorManagerLogArgs Missing(ServiceLocatorManager* locator, const TypeKey& type);
  static ServiceLocatorManagerLogArgs Resetting(ServiceLocatorManager* locator);

  ServiceLocatorManager* GetServiceLocatorManager() const { return serviceLocatorManager_; }
  ServiceManagerLogType LogType() const { return logType_; }
  // The key for Registered and Missing; none for Resetting.
  const std::optional<TypeKey>& Type() const { return type_; }
  // The stored instance, for Registered only (may be null).
  const Engine::Ref<Engine::Object>& RegisteredInstance() const { return registeredInstance_; }

 protected:
  ServiceLocatorManagerLogArgs(ServiceLocatorManager* locator, ServiceManagerLogType logType,
                               std::optional<TypeKey> type, Engine::Ref<Engine::Object> instance)
      : serviceLocatorManager_(locator), logType_(logType), type_(std::move(type)),
        registeredInstance_(std::move(instance)) {}

 private:
  ServiceLocatorManager* serviceLocatorManager_;
  ServiceManagerLogType logType_;
  std::optional<TypeKey> type_;
  Engine::Ref<Engine::Object> registeredInstance_;
};

class IServiceLocatorManagerLogger {
 public:
  virtual ~IServiceLocatorManagerLogger() = default;
  virtual void Log(const ServiceLocatorManagerLogArgs& args) = 0;
};

// Dispatches each record to an overridable handler; only a missing service is written to the log.
class ServiceLocatorDefaultLogger : public Engine::Object, public IServiceLocatorManagerLogger {
 public:
  // Throws Engine::ArgumentOutOfRangeException for a kind that is none of the three.
  void Log(const ServiceLocatorManagerLogArgs& args) final;
  virtual void OnRegistered(const ServiceLocatorManagerLogArgs& args);
  virtual void OnMissing(const ServiceLocatorManagerLogArgs& args);
  virtual void OnReset(const ServiceLocatorManagerLogArgs& args);
};

}  // namespace Packages::ServiceLocator
