// Builds the tween steps of popup entrances and exits (implemented by the screens' TweenController).
// Main thread only.
#pragma once

namespace Engine {
class Sequence;
}
class AnimationPositionElement;
class AnimationAlphaElement;

class ITweenController {
 public:
  virtual ~ITweenController() = default;
  virtual void AppendPositionTween(Engine::Sequence sequence, AnimationPositionElement* element, bool isReverse) = 0;
  virtual void JoinPositionTween(Engine::Sequence sequence, AnimationPositionElement* element, bool isReverse) = 0;
  virtual void AppendAlphaTween(Engine::Sequence sequence, AnimationAlphaElement* element, bool isReverse) = 0;
  virtual void JoinAlphaTween(Engine::Sequence sequence, AnimationAlphaElement* element, bool isReverse) = 0;
};
