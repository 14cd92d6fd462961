#include "ui/TweenController.h"

#include "platform/tween/TweenSystem.h"
#include "platform/widgets/RectTransform.h"

namespace {
Engine::Sequence OrNew(Engine::Sequence sequence) { return sequence ? sequence : Engine::Sequence::Create(); }

template <class E>
E* Checked(E* element) {
  if (!element) throw Engine::NullReferenceException("An animation element is missing");
  return element;
}
}  // namespace

void TweenController::OnFirstFrame() { Engine::TweenSystem::For(Engine::Host::Current()).Init(); }

Engine::Vector3 TweenController::PrepareTargetObjectPosition(AnimationPositionElement* element, bool isReverse) {
  auto [first, last] = GetValuesPair(element->AnimationElementModel(), isReverse);
  Engine::GameObject* target = element->Target();
  if (!target) throw Engine::NullReferenceException("The position element on " + element->gameObject()->Path() + " has no target");
  Engine::RectTransform::Of(target)->SetLocalPosition(first);
  return last;
}

float TweenController::PrepareTargetObjectAlpha(AnimationAlphaElement* element, bool isReverse) {
  auto [first, last] = GetValuesPair(element->AnimationElementModel(), isReverse);
  Engine::Image* target = element->Target();
  if (!target) throw Engine::NullReferenceException("The alpha element on " + element->gameObject()->Path() + " has no target");
  target->SetColor(target->color().WithAlpha(first));
  return last;
}

Engine::Tween TweenController::PositionTween(AnimationPositionElement* element, bool isReverse) {
  Engine::Vector3 last = PrepareTargetObjectPosition(Checked(element), isReverse);
  return Engine::Tweens::LocalMove(Engine::RectTransform::Of(element->Target()), last,
                                   element->AnimationElementModel().duration, /*snapping=*/false);
}

Engine::Tween TweenController::AlphaTween(AnimationAlphaElement* element, bool isReverse) {
  float last = PrepareTargetObjectAlpha(Checked(element), isReverse);
  return Engine::Tweens::Fade(element->Target(), last, element->AnimationElementModel().duration);
}

void TweenController::AppendPositionTween(Engine::Sequence sequence, AnimationPositionElement* element, bool isReverse) {
  Engine::Tween tween = PositionTween(element, isReverse);
  OrNew(sequence).Append(tween);
}

void TweenController::JoinPositionTween(Engine::Sequence sequence, AnimationPositionElement* element, bool isReverse) {
  Engine::Tween tween = PositionTween(element, isReverse);
  OrNew(sequence).Join(tween);
}

void TweenController::AppendAlphaTween(Engine::Sequence sequence, AnimationAlphaElement* element, bool isReverse) {
  Engine::Tween tween = AlphaTween(element, isReverse);
  OrNew(sequence).Append(tween);
}

void TweenController::JoinAlphaTween(Engine::Sequence sequence, AnimationAlphaElement* element, bool isReverse) {
  Engine::Tween tween = AlphaTween(element, isReverse);
  OrNew(sequence).Join(tween);
}
