// Builds the tween steps of popup entrances and exits. Each operation writes the element's first
// value to its target at once and adds a tween to its last value, appended to or joined with the
// sequence (a new sequence when none is given). Main thread only.
#pragma once

#include "core/Contracts/ITweenController.h"
#include "platform/host/Component.h"
#include "platform/tween/Sequence.h"
#include "ui/AnimationElements.h"

class TweenController : public Engine::Behaviour, public ITweenController {
 public:
  void AppendPositionTween(Engine::Sequence sequence, AnimationPositionElement* element, bool isReverse) override;
  void JoinPositionTween(Engine::Sequence sequence, AnimationPositionElement* element, bool isReverse) override;
  void AppendAlphaTween(Engine::Sequence sequence, AnimationAlphaElement* element, bool isReverse) override;
  void JoinAlphaTween(Engine::Sequence sequence, AnimationAlphaElement* element, bool isReverse) override;

 protected:
  void OnFirstFrame() override;

 private:
  Engine::Vector3 PrepareTargetObjectPosition(AnimationPositionElement* element, bool isReverse);
  float PrepareTargetObjectAlpha(AnimationAlphaElement* element, bool isReverse);
  Engine::Tween PositionTween(AnimationPositionElement* element, bool isReverse);
  Engine::Tween AlphaTween(AnimationAlphaElement* element, bool isReverse);

  template <class T>
  static std::pair<T, T> GetValuesPair(const BaseAnimationElementModel<T>& model, bool isReverse) {
    return isReverse ? std::pair{model.endValue, model.startValue} : std::pair{model.startValue, model.endValue};
  }
};
