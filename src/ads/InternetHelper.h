// The connectivity probe: an HTTP GET to a well-known web host, as a timed routine; an on-demand
// object named "InternetHelper". Main thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/host/Component.h"
#include "platform/host/PerHost.h"

class InternetHelper : public Engine::Behaviour {
 public:
  static InternetHelper* Instance();
  static void Instance(InternetHelper* value);
  static void Init();

  // Starts the probe and returns at once; `result` (if set) gets true when the host answered.
  void CheckInternetConnection(std::function<void(bool)> result);

  // The probe address of the current host: a bare host name, a setting of the run (--probe-url).
  static void ProbeAddress(std::string address) { *probeAddress = std::move(address); }
  static std::string ProbeAddress() { return probeAddress.ValueOr({}); }

 private:
  Engine::Routine ProbeRoutine(std::function<void(bool)> result);
  static inline Engine::PerHost<Engine::Ref<InternetHelper>> instance;
  static inline Engine::PerHost<std::string> probeAddress;  // empty: no probe is sent and the answer is false
};
