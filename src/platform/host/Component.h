// Components: the behaviour attached to a GameObject, with the hooks the host calls.
//
// Hooks, in the order the host calls them for one component:
//   OnCreate     once, when its object is first active in the hierarchy (at once if the
//                component is added to an active object).
//   OnEnable     each time it becomes active and enabled.
//   OnFirstFrame once, in the frame after it was first enabled, before its first OnFrame.
//   OnFrame      every frame while active and enabled.
//   OnDisable    each time it stops being active or enabled (and before OnDestroy).
//   OnDestroy    when a created component is destroyed.
// The base versions do nothing; an override need not call them unless its base class says so.
// Every hook runs inside the host's guard: an escaping exception is logged and the frame goes on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host/Object.h"
#include "platform/host/Routine.h"

namespace Engine {

class GameObject;
class Host;

class Component : public Object {
 public:
  GameObject* gameObject() const { return gameObject_; }
  bool IsSceneObject() const override { return true; }
  // "objectName (TypeName)".
  std::string DescriptiveText() const override;

  // Components of the same object, or of it and its children.
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;

  bool IsCreated() const { return created_; }
  // True from the start of this component's destruction: its OnDisable then runs because it goes,
  // and what it would tell others (who may be gone already) is better left unsaid.
  bool IsBeingDestroyed() const { return beingDestroyed_; }

 protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class Host;
  friend class GameObject;

  GameObject* gameObject_ = nullptr;
  bool created_ = false;
  bool beingDestroyed_ = false;
  bool live_ = false;      // OnEnable has run without a matching OnDisable
  bool started_ = false;   // OnFirstFrame has run
  bool startQueued_ = false;
  bool enabled_ = true;
  size_t updateSlot_ = SIZE_MAX;

 protected:
  // For Behaviour.
  bool EnabledFlag() const { return enabled_; }
  void SetEnabledFlag(bool value);
};

// A component that can be switched on and off on its own, and hosts timed routines.
class Behaviour : public Component {
 public:
  bool enabled() const { return EnabledFlag(); }
  void SetEnabled(bool value) { SetEnabledFlag(value); }
  // Active and enabled, and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Starts a routine: its first step runs at once, inside this call. Starting one while this
  // behaviour's object is inactive is reported in the log and returns an empty handle; starting
  // one while only the behaviour is disabled works. Routines run on while the behaviour is
  // disabled and stop when its object is deactivated or it is destroyed (Routine.h).
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

 private:
  friend class Host;
  std::vector<std::shared_ptr<RoutineState>> routines_;
};

}  // namespace Engine

#include "platform/host/GameObject.h"

namespace Engine {

template <class T>
T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}

}  // namespace Engine
