#include "platform/tween/TweenSystem.h"

#include <algorithm>
#include <limits>

#include "platform/widgets/HostSystem.h"

namespace Engine {

void TweenSystem::Install(Host& host, const std::shared_ptr<TweenSystem>& self) {
  self_ = self;
  host.AddStage(FrameStage::Animate, "TweenSystem", [self, &host] {
    // Differences of the clock's double time: no float drift over long sequences. A real clock's
    // time also counts the waits of an idle window, which no animation may skip over.
    double now = host.clock().Time();
    double dt = self->lastTime_ < 0 || !host.clock().IsVirtual() ? host.clock().DeltaTime() : now - self->lastTime_;
    self->lastTime_ = now;
    self->Step(dt);
  });
  host.AddFrameDemand("TweenSystem", [self, &host] {
    return self->PlayingCount() > 0 ? host.clock().Time() : std::numeric_limits<double>::infinity();
  });
}

TweenSystem& TweenSystem::For(Host& host) { return HostSystem<TweenSystem>::For(host); }
TweenSystem& TweenSystem::Current() { return For(Host::Current()); }

void TweenSystem::Init(TweenSettings settings) { settings_ = settings; }

void TweenSystem::Created(const std::shared_ptr<SequenceState>& sequence) { created_.push_back(sequence); }
void TweenSystem::Created(const std::shared_ptr<TweenCore>& tween) { loose_.push_back(tween); }

void TweenSystem::Play(const std::shared_ptr<SequenceState>& sequence) {
  if (sequence->phase != SequenceState::Phase::Idle) return;
  sequence->phase = SequenceState::Phase::Playing;
  playing_.push_back(sequence);
}

void TweenSystem::Step(double dt) {
  // What was made since the last step and never played starts now when autoPlay says so.
  if (!loose_.empty()) {
    auto loose = std::move(loose_);
    loose_.clear();
    for (auto& t : loose)
      if (settings_.autoPlay && !t->placed && !t->killed) Tween(t).Play();
  }
  if (!created_.empty()) {
    auto created = std::move(created_);
    created_.clear();
    for (auto& s : created)
      if (settings_.autoPlay && s->phase == SequenceState::Phase::Idle) Play(s);
  }
  if (playing_.empty()) return;
  auto batch = playing_;  // steps may play or kill sequences
  for (auto& s : batch) s->Step(dt);
  std::erase_if(playing_, [](const auto& s) { return s->phase != SequenceState::Phase::Playing; });
}

void TweenSystem::KillAll(bool complete) {
  auto batch = playing_;
  for (auto& s : batch) {
    if (complete) s->CompleteNow();
    else s->phase = SequenceState::Phase::Killed;
  }
  for (auto& s : created_)
    if (s->phase == SequenceState::Phase::Idle) s->phase = SequenceState::Phase::Killed;
  for (auto& t : loose_) t->killed = true;
  std::erase_if(playing_, [](const auto& s) { return s->phase != SequenceState::Phase::Playing; });
}

}  // namespace Engine
