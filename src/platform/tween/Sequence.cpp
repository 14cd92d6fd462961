#include "platform/tween/Sequence.h"

#include <algorithm>

#include "platform/host/Guard.h"
#include "platform/host/Host.h"
#include "platform/host/Log.h"
#include "platform/tween/TweenSystem.h"

namespace Engine {
namespace {
// Frame durations are floats; a tween of 0.5 s must end on its 30th frame at 60 per second.
constexpr double kEpsilon = 1e-5;
}  // namespace

Sequence Sequence::Create() { return Create(Host::Current()); }

Sequence Sequence::Create(Host& host) {
  TweenSystem& system = TweenSystem::For(host);
  auto state = std::make_shared<SequenceState>();
  state->system = system.Self();
  system.Created(state);
  return Sequence(std::move(state));
}

bool SequenceState::Editable(const char* what) const {
  if (!started && phase == Phase::Idle) return true;
  Log::Warning(std::string("Sequence.") + what + ": the sequence has already started; nothing was added");
  return false;
}

Sequence& Sequence::Append(const Tween& tween) {
  if (!state_ || !tween || !state_->Editable("Append")) return *this;
  if (tween.core()->placed) {
    Log::Warning("Sequence.Append: the tween is already in a sequence");
    return *this;
  }
  tween.core()->placed = true;
  double at = state_->duration;
  state_->items.push_back({at, tween.core(), {}, false, false});
  state_->lastTweenAt = at;
  state_->duration = std::max(state_->duration, at + tween.core()->duration);
  return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
  if (!state_ || !tween || !state_->Editable("Join")) return *this;
  if (tween.core()->placed) {
    Log::Warning("Sequence.Join: the tween is already in a sequence");
    return *this;
  }
  tween.core()->placed = true;
  double at = state_->lastTweenAt;
  state_->items.push_back({at, tween.core(), {}, false, false});
  state_->duration = std::max(state_->duration, at + tween.core()->duration);
  return *this;
}

Sequence& Sequence::Insert(float at, const Tween& tween) {
  if (!state_ || !tween || !state_->Editable("Insert")) return *this;
  if (tween.core()->placed) {
    Log::Warning("Sequence.Insert: the tween is already in a sequence");
    return *this;
  }
  tween.core()->placed = true;
  double start = std::max(0.f, at);
  state_->items.push_back({start, tween.core(), {}, false, false});
  state_->lastTweenAt = start;
  state_->duration = std::max(state_->duration, start + tween.core()->duration);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  if (!state_ || !callback || !state_->Editable("AppendCallback")) return *this;
  state_->items.push_back({state_->duration, nullptr, std::move(callback), false, false});
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (!state_ || !state_->Editable("AppendInterval")) return *this;
  state_->duration += std::max(0.f, seconds);
  return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> callback) {
  if (state_ && callback) state_->onComplete.push_back(std::move(callback));
  return *this;
}

Sequence& Sequence::Play() {
  if (!state_ || state_->phase != SequenceState::Phase::Idle) return *this;
  if (auto system = state_->system.lock()) system->Play(state_);
  return *this;
}

void Sequence::Kill(bool complete) {
  if (!state_) return;
  auto phase = state_->phase;
  if (phase == SequenceState::Phase::Complete || phase == SequenceState::Phase::Killed) return;
  if (complete) state_->CompleteNow();
  else state_->phase = SequenceState::Phase::Killed;
}

bool Sequence::IsPlaying() const { return state_ && state_->phase == SequenceState::Phase::Playing; }
bool Sequence::IsActive() const {
  return state_ && (state_->phase == SequenceState::Phase::Idle || state_->phase == SequenceState::Phase::Playing);
}
bool Sequence::IsComplete() const { return state_ && state_->phase == SequenceState::Phase::Complete; }
float Sequence::Duration() const { return state_ ? static_cast<float>(state_->duration) : 0; }
float Sequence::Elapsed() const { return state_ ? static_cast<float>(std::min(state_->elapsed, state_->duration)) : 0; }

// ---------------------------------------------------------------- stepping

bool SequenceState::Step(double dt) {
  if (phase != Phase::Playing) return false;
  if (!started) {
    // Timeline order; equal times keep the order they were added in.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.at < b.at; });
    started = true;
  }
  elapsed += dt;
  for (size_t i = 0; i < items.size(); ++i) {
    if (phase != Phase::Playing) return false;  // a callback killed or completed it
    Item& item = items[i];
    if (item.done) continue;
    if (elapsed + kEpsilon < item.at) break;
    if (!item.tween) {
      item.done = true;
      auto callback = item.callback;  // the item may move if the callback touches the sequence
      Guard("tween callback", callback);
      continue;
    }
    TweenCore& t = *item.tween;
    if (t.killed || !t.TargetAlive()) {
      item.done = true;
      continue;
    }
    bool ok = Guard("tween step", [&] {
      if (!item.begun) {
        item.begun = true;
        t.Begin();
      }
      double local = elapsed - item.at;
      if (local < kEpsilon) local = 0;
      if (local + kEpsilon >= t.duration) {
        item.done = true;
        t.Finish();
      } else {
        t.Apply(Evaluate(t.ease, static_cast<float>(local / t.duration)));
      }
    });
    if (!ok) item.done = true;
  }
  if (phase != Phase::Playing) return false;
  if (elapsed + kEpsilon >= duration) {
    bool all = std::all_of(items.begin(), items.end(), [](const Item& it) { return it.done; });
    if (all) {
      phase = Phase::Complete;
      auto callbacks = onComplete;
      for (auto& c : callbacks) Guard("tween OnComplete", c);
      return false;
    }
  }
  return true;
}

void SequenceState::CompleteNow() {
  if (!started) {
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.at < b.at; });
    started = true;
  }
  phase = Phase::Playing;
  for (size_t i = 0; i < items.size() && phase == Phase::Playing; ++i) {
    Item& item = items[i];
    if (item.done) continue;
    item.done = true;
    if (!item.tween) {
      auto callback = item.callback;
      Guard("tween callback", callback);
      continue;
    }
    TweenCore& t = *item.tween;
    if (t.killed || !t.TargetAlive()) continue;
    Guard("tween step", [&] {
      if (!item.begun) t.Begin();
      t.Finish();
    });
  }
  if (phase != Phase::Playing) return;
  elapsed = duration;
  phase = Phase::Complete;
  auto callbacks = onComplete;
  for (auto& c : callbacks) Guard("tween OnComplete", c);
}

}  // namespace Engine
