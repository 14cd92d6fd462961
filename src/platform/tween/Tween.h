// One animated value: a target's value goes from what it is when the tween starts to an end
// value over a duration, along an easing curve (TweenSettings::defaultEase unless SetEase says
// otherwise). Tweens are placed in a Sequence (Append, Join), or played on their own.
//
// The start value is read when the tween begins (when the sequence reaches it), so a tween that
// follows another on the same target starts where that one ended. The last step sets exactly the
// end value. A tween whose target is destroyed stops quietly; the sequence goes on.
//
// Tween is a cheap handle; copies name the same tween. Main thread only.
//
//   Tween move = Tweens::LocalMove(panel, {0, 0, 0}, 0.5f);       // panel: a RectTransform*
//   Tween fade = Tweens::Fade(background, 0.8f, 0.3f).SetEase(Ease::Linear);
#pragma once

#include <functional>
#include <memory>

#include "platform/host/Math.h"
#include "platform/host/Object.h"
#include "platform/tween/Ease.h"

namespace Engine {

class Graphic;
class RectTransform;
class TweenSystem;

// The workings of one tween; Sequence and TweenSystem drive it. Internal to the tween library.
class TweenCore {
 public:
  virtual ~TweenCore() = default;
  virtual bool TargetAlive() const = 0;
  virtual void Begin() = 0;              // reads the start value
  virtual void Apply(float eased) = 0;   // 0 start, 1 end (may overshoot with Back eases)
  virtual void Finish() = 0;             // sets the end value exactly

  float duration = 0;
  Ease ease = Ease::OutQuad;
  bool easeSet = false;
  bool placed = false;  // belongs to a sequence
  bool killed = false;
};

class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<TweenCore> core);

  explicit operator bool() const { return static_cast<bool>(core_); }
  Tween& SetEase(Ease ease);
  float Duration() const { return core_ ? core_->duration : 0; }
  // Plays this tween on its own (in a sequence of its own). A tween already placed in a
  // sequence plays with it instead; this is then ignored.
  void Play();
  // Stops it wherever it is; it never sets its end value.
  void Kill();

  const std::shared_ptr<TweenCore>& core() const { return core_; }

  // A tween of any value reached through a getter and a setter. While `owner` is set, the tween
  // stops quietly once the owner has been destroyed.
  static Tween To(Ref<Object> owner, std::function<float()> get, std::function<void(float)> set, float end, float duration);
  static Tween To(Ref<Object> owner, std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end,
                  float duration);

 private:
  std::shared_ptr<TweenCore> core_;
};

namespace Tweens {
// Moves the local position of a RectTransform to `to`; with snapping, every value set is rounded
// to whole units.
Tween LocalMove(RectTransform* target, Vector3 to, float duration, bool snapping = false);
// Fades the alpha of an Image (or any Graphic: RawImage, Text) to `to`; red, green and blue are
// left as they are at every step.
Tween Fade(Graphic* target, float to, float duration);
}  // namespace Tweens

}  // namespace Engine
