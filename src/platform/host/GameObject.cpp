#include "platform/host/GameObject.h"

#include <algorithm>

#include "platform/host/Exceptions.h"
#include "platform/host/Host.h"

namespace Engine {

GameObject* GameObject::Create(std::string name) { return Host::Current().CreateObject(std::move(name)); }

bool GameObject::activeInHierarchy() const {
  if (destroyed_) return false;
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || destroyed_) return;
  activeSelf_ = active;
  Host::Current().RefreshSubtree(this);
}

void GameObject::SetParent(GameObject* newParent) {
  if (newParent == parent_ || destroyed_) return;
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == this) throw InvalidOperationException("An object cannot be its own ancestor: " + Path());
  Host& host = Host::Current();
  std::shared_ptr<GameObject> self;
  if (parent_) {
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
    self = std::move(*it);
    siblings.erase(it);
  } else {
    self = host.DetachRoot(this);
  }
  parent_ = newParent;
  if (newParent) newParent->children_.push_back(std::move(self));
  else host.AttachRoot(std::move(self));
  host.RefreshSubtree(this);
}

GameObject* GameObject::root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

std::string GameObject::Path() const {
  std::string path = name_;
  for (const GameObject* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
  return path;
}

Component* GameObject::AddComponentInstance(std::shared_ptr<Component> component) {
  if (destroyed_) throw InvalidOperationException("Cannot add a component to destroyed object " + name_);
  Component* raw = component.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(component));
  Host::Current().RefreshComponent(raw);
  return raw;
}

}  // namespace Engine
