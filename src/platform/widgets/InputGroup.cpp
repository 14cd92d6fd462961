#include "platform/widgets/InputGroup.h"

#include "platform/host/GameObject.h"
#include "platform/widgets/Selectable.h"

namespace Engine {
namespace {

template <class Says>
bool GroupsAllow(const GameObject* object, Says says) {
  for (const GameObject* o = object; o; o = o->parent()) {
    bool stop = false;
    for (const auto& c : o->components()) {
      auto* g = dynamic_cast<InputGroup*>(c.get());
      if (!g || g->IsDestroyed() || !g->enabled()) continue;
      if (!says(g)) return false;
      stop = stop || g->ignoreParentGroups();
    }
    if (stop) return true;
  }
  return true;
}

void RefreshBelow(GameObject* object) {
  for (Selectable* s : object->GetComponents<Selectable>()) s->RefreshTint();
  for (const auto& child : object->children())
    if (!child->IsDestroyed()) RefreshBelow(child.get());
}

}  // namespace

bool InputGroup::AllowsInteraction(const GameObject* object) {
  return GroupsAllow(object, [](InputGroup* g) { return g->interactable(); });
}

bool InputGroup::AllowsRaycasts(const GameObject* object) {
  return GroupsAllow(object, [](InputGroup* g) { return g->blocksRaycasts(); });
}

void InputGroup::SetInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  RefreshSelectables();
}

void InputGroup::SetIgnoreParentGroups(bool on) {
  if (ignoreParentGroups_ == on) return;
  ignoreParentGroups_ = on;
  RefreshSelectables();
}

void InputGroup::RefreshSelectables() {
  if (gameObject() && !gameObject()->IsDestroyed()) RefreshBelow(gameObject());
}

}  // namespace Engine
