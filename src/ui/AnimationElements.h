// The authored pieces of a popup's entrance: each moves an object or fades an image from a start
// value to an end value, appended after what came before or joined to the previous piece. The
// exit plays the same timeline with start and end swapped.
#pragma once

#include <cstdint>

#include "platform/host/Component.h"
#include "platform/host/Math.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/widgets/Image.h"

enum class AnimationMode : int32_t { Append = 0, Join = 1 };
enum class AnimationType : int32_t { Position = 0, Alpha = 1 };

template <>
struct Engine::EnumNames<AnimationMode> {
  static constexpr std::pair<const char*, AnimationMode> values[] = {{"Append", AnimationMode::Append},
                                                                     {"Join", AnimationMode::Join}};
};
template <>
struct Engine::EnumNames<AnimationType> {
  static constexpr std::pair<const char*, AnimationType> values[] = {{"Position", AnimationType::Position},
                                                                     {"Alpha", AnimationType::Alpha}};
};

template <class T>
struct BaseAnimationElementModel {
  AnimationMode animationMode = AnimationMode::Append;
  float duration = 0.5f;
  T startValue{};
  T endValue{};

  static void Describe(Engine::FieldBuilder<BaseAnimationElementModel>& f) {
    f.Field("animationMode", &BaseAnimationElementModel::animationMode)
        .Field("duration", &BaseAnimationElementModel::duration)
        .Field("startValue", &BaseAnimationElementModel::startValue)
        .Field("endValue", &BaseAnimationElementModel::endValue);
  }
};

class BaseAnimationElement : public Engine::Behaviour {
 public:
  // Valid once the element's object has been active (each kind sets it when created).
  AnimationType GetAnimationType() const { return animationType; }

 protected:
  AnimationType animationType = AnimationType::Position;
};

class AnimationPositionElement : public BaseAnimationElement {
 public:
  static void Describe(Engine::FieldBuilder<AnimationPositionElement>& f) {
    f.Field("target", &AnimationPositionElement::target)
        .Field("animationElementModel", &AnimationPositionElement::animationElementModel);
  }
  Engine::GameObject* Target() const { return target.Get(); }
  const BaseAnimationElementModel<Engine::Vector3>& AnimationElementModel() const { return animationElementModel; }

 protected:
  void OnCreate() override { animationType = AnimationType::Position; }

 private:
  Engine::Ref<Engine::GameObject> target;
  BaseAnimationElementModel<Engine::Vector3> animationElementModel;
};

class AnimationAlphaElement : public BaseAnimationElement {
 public:
  static void Describe(Engine::FieldBuilder<AnimationAlphaElement>& f) {
    f.Field("target", &AnimationAlphaElement::target)
        .Field("animationElementModel", &AnimationAlphaElement::animationElementModel);
  }
  Engine::Image* Target() const { return target.Get(); }
  const BaseAnimationElementModel<float>& AnimationElementModel() const { return animationElementModel; }

 protected:
  void OnCreate() override { animationType = AnimationType::Alpha; }

 private:
  Engine::Ref<Engine::Image> target;
  BaseAnimationElementModel<float> animationElementModel;
};
