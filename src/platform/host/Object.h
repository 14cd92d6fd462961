// The root of everything the host manages, and references that know when their target is gone.
//
// Scene objects (GameObject, Component) are owned by the scene. A Ref to one reads as null once it
// has been destroyed (Destroy at the end of the frame, DestroyImmediate at once) and never
// dangles: the memory of a destroyed object is kept until the end of the frame, and a Ref holds
// only a weak pointer. Plain objects (services, records) are kept alive by the Refs that hold them,
// the way a garbage-collected reference would.
//
// Main thread only.
//
//   Ref<Button> closeButton;               // a field
//   if (closeButton) closeButton->onClick.AddListener(...);
//   closeButton->Press();                  // throws NullReferenceException when gone
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "platform/host/Exceptions.h"
#include "platform/host/TypeName.h"

namespace Engine {

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // The text a registry log line shows for this object: the type name for a plain object.
  virtual std::string DescriptiveText() const { return Demangle(typeid(*this).name()); }
  virtual bool IsSceneObject() const { return false; }
  bool IsDestroyed() const { return destroyed_; }

 protected:
  friend class Host;
  friend class GameObject;
  bool destroyed_ = false;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // From a raw pointer to an object that is owned by a shared_ptr (every scene object and every
  // plain object made with std::make_shared).
  Ref(T* target) { Assign(target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const std::shared_ptr<U>& target) { Assign(target.get()); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : weak_(other.weak_), strong_(other.strong_), object_(other.object_), ptr_(other.ptr_) {}

  // The target, or null when there is none or it has been destroyed.
  T* Get() const {
    if (!ptr_) return nullptr;
    if (strong_) return ptr_;
    return !weak_.expired() && !object_->IsDestroyed() ? ptr_ : nullptr;
  }
  // The target; throws NullReferenceException when Get() would be null.
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  explicit operator bool() const { return Get() != nullptr; }

  // The same target as another type, or a null Ref when it is not one.
  template <class U>
  Ref<U> As() const {
    Ref<U> out;
    if (T* p = Get()) {
      if (U* u = dynamic_cast<U*>(p)) {
        out.weak_ = weak_;
        out.strong_ = strong_;
        out.object_ = object_;
        out.ptr_ = u;
      }
    }
    return out;
  }

  // True when both name the same object, or both read as null.
  template <class U>
  bool operator==(const Ref<U>& other) const { return ObjectOf() == other.ObjectOf(); }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator==(const T* other) const { return Get() == other; }

  // The managed object behind the target, even when it has been destroyed (null if never set).
  Object* ObjectOf() const { return Get() ? object_ : nullptr; }

 private:
  template <class U>
  friend class Ref;

  T* Checked() const {
    T* p = Get();
    if (!p) throw NullReferenceException("The object of type " + TypeName<T>() + " has been destroyed or was never set");
    return p;
  }

  void Assign(T* target) {
    if (!target) return;
    Object* object = dynamic_cast<Object*>(const_cast<std::remove_const_t<T>*>(target));
    if (!object) throw InvalidCastException(TypeName<T>() + " is not an Engine::Object");
    std::shared_ptr<Object> owner = object->weak_from_this().lock();
    if (!owner) throw InvalidOperationException(TypeName<T>() + " is not owned by a shared_ptr");
    if (object->IsSceneObject()) weak_ = owner;
    else strong_ = owner;
    object_ = object;
    ptr_ = target;
  }

  std::weak_ptr<Object> weak_;
  std::shared_ptr<Object> strong_;
  Object* object_ = nullptr;
  T* ptr_ = nullptr;
};

}  // namespace Engine
