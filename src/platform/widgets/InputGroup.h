// Controls input (and alpha) for an object and everything below it: with interactable false the
// Buttons, Toggles and other Selectables below do not react; with blocksRaycasts false taps pass
// through the whole subtree as if it were not there. Groups combine down the hierarchy (any
// group saying no wins) unless a group ignores the groups above it. alpha multiplies the
// drawing alpha of the subtree. A disabled InputGroup has no effect. Main thread only.
//
//   page->GetComponent<InputGroup>()->SetInteractable(false);   // taps on the page do nothing
#pragma once

#include "platform/host/Component.h"
#include "platform/scene/TypeRegistry.h"

namespace Engine {

class InputGroup : public Behaviour {
 public:
  static void Describe(FieldBuilder<InputGroup>& f) {
    f.Field("interactable", &InputGroup::interactable_)
        .Field("blocksRaycasts", &InputGroup::blocksRaycasts_)
        .Field("alpha", &InputGroup::alpha_)
        .Field("ignoreParentGroups", &InputGroup::ignoreParentGroups_);
  }

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
  float alpha() const { return alpha_; }
  void SetAlpha(float a) { alpha_ = a; }
  bool ignoreParentGroups() const { return ignoreParentGroups_; }
  void SetIgnoreParentGroups(bool on);

  // Whether the groups at and above the object let its Selectables react / let taps hit it.
  static bool AllowsInteraction(const GameObject* object);
  static bool AllowsRaycasts(const GameObject* object);

 protected:
  void OnEnable() override { RefreshSelectables(); }
  void OnDisable() override { RefreshSelectables(); }

 private:
  void RefreshSelectables();

  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  float alpha_ = 1;
  bool ignoreParentGroups_ = false;
};

}  // namespace Engine
