// A timeline of tweens and callbacks, played as one.
//
//   Append(t)          t starts when everything added before it has finished
//   Join(t)            t starts together with the tween added just before it
//   Insert(at, t)      t starts `at` seconds into the sequence
//   AppendCallback(f)  f runs when everything added before it has finished
//   AppendInterval(s)  a pause
// Play starts it; it advances at the Animate stage of each frame by the frame's duration,
// including the frame in which Play was called. Callbacks run in timeline order (those at the same
// time in the order added), each inside the host's guard. A sequence of length zero completes on
// its first step, running its callbacks then. With TweenSettings::autoPlay (the default), a
// sequence nobody played starts at the next step anyway. Once a sequence has started, adding to
// it is refused with a warning.
//
// Any number of sequences play at once, also on the same targets (the last write wins). Sequence
// is a cheap handle; the sequence lives while it plays or while a handle holds it. Main thread only.
//
//   Sequence s = Sequence::Create();
//   s.Append(Tweens::LocalMove(panel, {0, 0, 0}, 0.5f));
//   s.Join(Tweens::Fade(shade, 0.6f, 0.3f));
//   s.AppendCallback([this] { IsButtonsBlocked = false; });
//   s.Play();
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/tween/Tween.h"

namespace Engine {

class Host;
struct SequenceState;

class Sequence {
 public:
  // A new, empty sequence in the current host's tween system.
  static Sequence Create();
  static Sequence Create(Host& host);

  Sequence() = default;
  explicit operator bool() const { return static_cast<bool>(state_); }

  Sequence& Append(const Tween& tween);
  Sequence& Join(const Tween& tween);
  Sequence& Insert(float at, const Tween& tween);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& AppendInterval(float seconds);
  // Runs after the last step, once the sequence has completed (not when killed).
  Sequence& OnComplete(std::function<void()> callback);

  // Starts playing forward; does nothing while playing, after completion or after Kill.
  Sequence& Play();
  Sequence& PlayForward() { return Play(); }
  // Stops it where it is; with complete, first brings every tween to its end and runs the
  // remaining callbacks.
  void Kill(bool complete = false);

  bool IsPlaying() const;
  // Not completed and not killed.
  bool IsActive() const;
  bool IsComplete() const;
  float Duration() const;
  float Elapsed() const;

  const std::shared_ptr<SequenceState>& state() const { return state_; }

 private:
  explicit Sequence(std::shared_ptr<SequenceState> state) : state_(std::move(state)) {}
  friend class Tween;
  std::shared_ptr<SequenceState> state_;
};

// What a sequence is made of. Internal to the tween library.
struct SequenceState {
  enum class Phase { Idle, Playing, Complete, Killed };
  struct Item {
    double at = 0;
    std::shared_ptr<TweenCore> tween;  // or
    std::function<void()> callback;
    bool begun = false;
    bool done = false;
  };

  std::weak_ptr<TweenSystem> system;
  std::vector<Item> items;
  std::vector<std::function<void()>> onComplete;
  double duration = 0;
  double lastTweenAt = 0;
  double elapsed = 0;
  Phase phase = Phase::Idle;
  bool started = false;  // has been stepped: no more changes

  // Advances by dt; returns false once it no longer plays.
  bool Step(double dt);
  void CompleteNow();
  bool Editable(const char* what) const;
};

}  // namespace Engine
