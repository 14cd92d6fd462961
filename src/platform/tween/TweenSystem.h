// Steps every playing sequence of one Host at its Animate stage. Made for a host on first use;
// Init sets the library's settings (the tween controller calls Init with the defaults).
// Main thread only.
//
//   TweenSystem::For(host).Init();            // default settings
//   TweenSystem::Current().PlayingCount();
#pragma once

#include <memory>
#include <vector>

#include "platform/host/Host.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Sequence.h"

namespace Engine {

struct TweenSettings {
  Ease defaultEase = Ease::OutQuad;
  // Sequences (and lone tweens) that were made but never played start at the next step.
  bool autoPlay = true;
};

class TweenSystem {
 public:
  explicit TweenSystem(Host&) {}
  void Install(Host& host, const std::shared_ptr<TweenSystem>& self);

  static TweenSystem& For(Host& host);
  static TweenSystem& Current();

  void Init(TweenSettings settings = {});
  const TweenSettings& settings() const { return settings_; }

  // One step of every playing sequence (the Animate stage calls it with the frame's duration).
  void Step(double dt);
  int PlayingCount() const { return static_cast<int>(playing_.size()); }
  void KillAll(bool complete = false);

  // --- used by Sequence and Tween
  void Created(const std::shared_ptr<SequenceState>& sequence);
  void Created(const std::shared_ptr<TweenCore>& tween);
  void Play(const std::shared_ptr<SequenceState>& sequence);
  std::weak_ptr<TweenSystem> Self() const { return self_; }

 private:
  TweenSettings settings_;
  std::weak_ptr<TweenSystem> self_;
  std::vector<std::shared_ptr<SequenceState>> playing_;
  std::vector<std::shared_ptr<SequenceState>> created_;
  std::vector<std::shared_ptr<TweenCore>> loose_;
  double lastTime_ = -1;
};

}  // namespace Engine
