#include "platform/host/Component.h"

#include "platform/host/GameObject.h"
#include "platform/host/Host.h"

namespace Engine {

bool Behaviour::isActiveAndEnabled() const {
  return !IsDestroyed() && enabled() && gameObject() && gameObject()->activeInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) { return Host::Current().StartRoutine(this, std::move(routine)); }
void Behaviour::StopRoutine(const RoutineHandle& handle) { Host::Current().StopRoutine(this, handle); }
void Behaviour::StopAllRoutines() { Host::Current().StopAllRoutines(this); }

}  // namespace Engine
