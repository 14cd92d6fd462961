#include "platform/tween/Tween.h"

#include <cmath>

#include "platform/host/Host.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/TweenSystem.h"
#include "platform/widgets/Graphic.h"
#include "platform/widgets/RectTransform.h"

namespace Engine {
namespace {

float Lerp(float a, float b, float t) { return a + (b - a) * t; }
Vector3 Lerp(Vector3 a, Vector3 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)}; }

template <class V>
class FunctionTween : public TweenCore {
 public:
  FunctionTween(Ref<Object> owner, std::function<V()> get, std::function<void(V)> set, V end)
      : owner_(std::move(owner)), hasOwner_(static_cast<bool>(owner_)), get_(std::move(get)), set_(std::move(set)), to_(end) {}
  bool TargetAlive() const override { return !hasOwner_ || owner_.Get(); }
  void Begin() override { from_ = get_(); }
  void Apply(float e) override { set_(Lerp(from_, to_, e)); }
  void Finish() override { set_(to_); }

 private:
  Ref<Object> owner_;
  bool hasOwner_;
  std::function<V()> get_;
  std::function<void(V)> set_;
  V from_{}, to_;
};

class LocalMoveTween : public TweenCore {
 public:
  LocalMoveTween(RectTransform* target, Vector3 to, bool snapping) : target_(target), to_(to), snapping_(snapping) {}
  bool TargetAlive() const override { return target_.Get() != nullptr; }
  void Begin() override { from_ = target_->localPosition(); }
  void Apply(float e) override { Set(Lerp(from_, to_, e)); }
  void Finish() override { Set(to_); }

 private:
  void Set(Vector3 v) {
    if (snapping_) v = {std::round(v.x), std::round(v.y), std::round(v.z)};
    target_->SetLocalPosition(v);
  }
  Ref<RectTransform> target_;
  Vector3 from_, to_;
  bool snapping_;
};

class FadeTween : public TweenCore {
 public:
  FadeTween(Graphic* target, float to) : target_(target), to_(to) {}
  bool TargetAlive() const override { return target_.Get() != nullptr; }
  void Begin() override { from_ = target_->color().a; }
  void Apply(float e) override { target_->SetAlpha(Lerp(from_, to_, e)); }
  void Finish() override { target_->SetAlpha(to_); }

 private:
  Ref<Graphic> target_;
  float from_ = 0, to_;
};

Tween Made(std::shared_ptr<TweenCore> core, float duration) {
  core->duration = duration < 0 ? 0 : duration;
  TweenSystem& system = TweenSystem::Current();
  core->ease = system.settings().defaultEase;
  system.Created(core);
  return Tween(std::move(core));
}

}  // namespace

Tween::Tween(std::shared_ptr<TweenCore> core) : core_(std::move(core)) {}

Tween& Tween::SetEase(Ease ease) {
  if (core_) {
    core_->ease = ease;
    core_->easeSet = true;
  }
  return *this;
}

void Tween::Play() {
  if (!core_ || core_->placed || core_->killed) return;
  Sequence::Create().Append(*this).Play();
}

void Tween::Kill() {
  if (core_) core_->killed = true;
}

Tween Tween::To(Ref<Object> owner, std::function<float()> get, std::function<void(float)> set, float end, float duration) {
  return Made(std::make_shared<FunctionTween<float>>(std::move(owner), std::move(get), std::move(set), end), duration);
}

Tween Tween::To(Ref<Object> owner, std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end,
                float duration) {
  return Made(std::make_shared<FunctionTween<Vector3>>(std::move(owner), std::move(get), std::move(set), end), duration);
}

namespace Tweens {

Tween LocalMove(RectTransform* target, Vector3 to, float duration, bool snapping) {
  if (!target) throw NullReferenceException("Tweens::LocalMove: the target is null");
  return Made(std::make_shared<LocalMoveTween>(target, to, snapping), duration);
}

Tween Fade(Graphic* target, float to, float duration) {
  if (!target) throw NullReferenceException("Tweens::Fade: the target is null");
  return Made(std::make_shared<FadeTween>(target, to), duration);
}

}  // namespace Tweens
}  // namespace Engine
