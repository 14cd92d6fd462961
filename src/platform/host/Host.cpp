#include "platform/host/Host.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "platform/host/Guard.h"
#include "platform/host/Log.h"
#include "platform/host/OutsideWork.h"

namespace Engine {
namespace {
// Per process: which host runs now (a test may make one inside another's life).
Host* current = nullptr;

}  // namespace

// ---------------------------------------------------------------- object paths

std::vector<std::string_view> SplitObjectPath(std::string_view path) {
  std::vector<std::string_view> names;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) names.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return names;
}

bool MatchesObjectPath(const GameObject* object, const std::vector<std::string_view>& names) {
  // The last name is the object itself; earlier names are ancestors in order, any depth apart.
  if (names.empty() || object->name() != names.back()) return false;
  const GameObject* at = object->parent();
  for (size_t i = names.size() - 1; i-- > 0;) {
    while (at && at->name() != names[i]) at = at->parent();
    if (!at) return false;
    at = at->parent();
  }
  return true;
}

// ---------------------------------------------------------------- Host: lifetime and frames

Host::Host(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {
  previous_ = current;
  current = this;
  Log::SetTimeSource([this] { return clock_->Time(); });
}

Host::~Host() {
  // Tear down with hooks, so components release what they hold; then forget the routines.
  for (auto* list : {&roots_, &surviving_}) {
    while (!list->empty()) DestroyNow(list->back().get());
  }
  routines_.clear();
  graveyard_.clear();
  pendingDestroy_.clear();
  DestroyStates();
  current = previous_;
  if (current) {
    Host* h = current;
    Log::SetTimeSource([h] { return h->clock_->Time(); });
  } else {
    Log::SetTimeSource(nullptr);
  }
}

void Host::DestroyStates() {
  // Ordinary states newest first, then the late ones newest first; again if a destructor made one.
  auto destroyNewest = [this](Teardown round) {
    auto it = std::find_if(states_.rbegin(), states_.rend(),
                           [round](const StateSlot& slot) { return slot.teardown == round; });
    if (it == states_.rend()) return false;
    // Taken out before it is destroyed: a destructor may look for (or make) another state.
    std::shared_ptr<void> state = std::move(it->value);
    states_.erase(std::next(it).base());
    return true;
  };
  while (!states_.empty())
    for (Teardown round : {Teardown::WithOthers, Teardown::Late})
      while (destroyNewest(round)) {}
}

Host& Host::Current() {
  if (!current) throw InvalidOperationException("No host is running");
  return *current;
}

bool Host::HasCurrent() { return current != nullptr; }

void Host::RunFrame() {
  // Virtual time stands still while outside work is in flight: wait for it between frames, so
  // its completion lands in the same frame on every run.
  if (clock_->IsVirtual()) OutsideWork::WaitIdle();
  clock_->Advance();
  queue_.Drain();
  // Input may reach anything enabled since the last pass, so those start first; what input
  // itself enables starts right after it.
  RunStarts();
  RunStage(FrameStage::Input);
  RunStarts();
  RunUpdates();
  RunRoutines();
  RunStage(FrameStage::Animate);
  RunStage(FrameStage::Render);
  auto doomed = std::move(pendingDestroy_);
  pendingDestroy_.clear();
  for (auto& object : doomed) DestroyImmediate(object.get());
  RunStage(FrameStage::EndOfFrame);
  graveyard_.clear();
}

void Host::RunFrames(uint64_t frames) {
  for (uint64_t i = 0; i < frames; ++i) RunFrame();
}

void Host::RunFor(double seconds) {
  double end = clock_->Time() + seconds - 1e-9;
  while (clock_->Time() < end) RunFrame();
}

int Host::AddStage(FrameStage stage, std::string name, std::function<void()> step) {
  int id = nextStageId_++;
  stages_.push_back({id, stage, std::move(name), std::move(step)});
  return id;
}

void Host::RemoveStage(int id) {
  std::erase_if(stages_, [id](const Stage& s) { return s.id == id; });
}

int Host::AddFrameDemand(std::string name, std::function<double()> next) {
  int id = nextStageId_++;
  frameDemands_.push_back({id, std::move(name), std::move(next)});
  return id;
}

void Host::RemoveFrameDemand(int id) {
  std::erase_if(frameDemands_, [id](const FrameDemand& d) { return d.id == id; });
}

void Host::AddAfterFirstLoadHook(std::string name, std::function<void()> hook) {
  afterLoadHooks_.emplace_back(std::move(name), std::move(hook));
}

void Host::RunStage(FrameStage stage) {
  for (size_t i = 0; i < stages_.size(); ++i) {
    if (stages_[i].stage != stage) continue;
    // Copies: a step may add or remove stages, which moves the list.
    auto step = stages_[i].step;
    std::string name = stages_[i].name;
    Guard(name, step);
  }
}

void Host::RunStarts() {
  auto batch = std::move(starts_);
  starts_.clear();
  for (auto& ref : batch) {
    Component* c = ref.Get();
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started_) continue;
    if (!c->live_) continue;  // disabled before its first frame: queued again when re-enabled
    c->started_ = true;
    Guard("OnFirstFrame", [c] { c->OnFirstFrame(); }, c);
  }
}

void Host::RunUpdates() {
  // Only what was live when the pass began: a component that goes live during it (a page that a
  // back key shows again, say) is appended and first runs in the next frame, so it cannot react
  // to the same input twice.
  size_t count = updates_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = updates_[i];
    if (!c || !c->started_) continue;
    Guard("OnFrame", [c] { c->OnFrame(); }, c);
  }
  if (updatesDirty_) {
    size_t out = 0;
    for (Component* c : updates_) {
      if (!c) continue;
      c->updateSlot_ = out;
      updates_[out++] = c;
    }
    updates_.resize(out);
    updatesDirty_ = false;
  }
}

// ---------------------------------------------------------------- Host: scene

void Host::BeginLoad() {
  loading_ = true;
  rootsBeforeLoad_ = roots_.size();
}

void Host::FinishLoad() {
  loading_ = false;
  std::vector<GameObject*> fresh;
  for (size_t i = rootsBeforeLoad_; i < roots_.size(); ++i) fresh.push_back(roots_[i].get());
  for (GameObject* root : fresh) RefreshSubtree(root);
  if (!firstLoadDone_) {
    firstLoadDone_ = true;
    for (auto& [name, hook] : afterLoadHooks_) Guard(name, hook);
  }
}

void Host::AbortLoad() {
  loading_ = false;
  while (roots_.size() > rootsBeforeLoad_) {
    auto object = std::move(roots_.back());
    roots_.pop_back();
    // Nothing ran yet: mark the subtree destroyed so no Ref reaches it, run no hooks.
    std::function<void(GameObject*)> mark = [&](GameObject* o) {
      o->destroyed_ = true;
      for (auto& c : o->components_) c->destroyed_ = true;
      for (auto& child : o->children_) mark(child.get());
    };
    mark(object.get());
    Bury(std::move(object));
  }
}

void Host::UnloadScene() {
  while (!roots_.empty()) DestroyNow(roots_.back().get());
}

std::vector<GameObject*> Host::Roots() const {
  std::vector<GameObject*> out;
  for (auto& r : roots_) out.push_back(r.get());
  for (auto& r : surviving_) out.push_back(r.get());
  return out;
}

GameObject* Host::CreateObject(std::string name, GameObject* parent) {
  auto object = std::make_shared<GameObject>(std::move(name));
  GameObject* raw = object.get();
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(std::move(object));
  } else {
    roots_.push_back(std::move(object));
  }
  return raw;
}

void Host::AttachRoot(std::shared_ptr<GameObject> object) {
  if (object->survivesLoads_) surviving_.push_back(std::move(object));
  else roots_.push_back(std::move(object));
}

std::shared_ptr<GameObject> Host::DetachRoot(GameObject* object) {
  for (auto* list : {&roots_, &surviving_}) {
    auto it = std::find_if(list->begin(), list->end(), [object](auto& r) { return r.get() == object; });
    if (it != list->end()) {
      auto out = std::move(*it);
      list->erase(it);
      return out;
    }
  }
  return nullptr;
}

void Host::MarkSurvivesLoads(GameObject* object) {
  if (!object || object->destroyed_) return;
  GameObject* root = object->root();
  if (root->survivesLoads_) return;
  auto owned = DetachRoot(root);
  root->survivesLoads_ = true;
  if (owned) surviving_.push_back(std::move(owned));
}

bool Host::SurvivesLoads(const GameObject* object) const {
  while (object && object->parent_) object = object->parent_;
  return object && object->survivesLoads_;
}

void Host::ForEachObject(const std::function<void(GameObject*)>& visit) const {
  std::function<void(GameObject*)> walk = [&](GameObject* o) {
    if (o->destroyed_) return;
    visit(o);
    for (size_t i = 0; i < o->children_.size(); ++i) walk(o->children_[i].get());
  };
  for (GameObject* root : Roots()) walk(root);
}

std::vector<GameObject*> Host::FindByPath(std::string_view path, bool includeInactive) const {
  std::vector<std::string_view> names = SplitObjectPath(path);
  std::vector<GameObject*> found;
  if (names.empty()) return found;
  ForEachObject([&](GameObject* o) {
    if ((includeInactive || o->activeInHierarchy()) && MatchesObjectPath(o, names)) found.push_back(o);
  });
  return found;
}

// ---------------------------------------------------------------- Host: lifecycle of components

void Host::RefreshSubtree(GameObject* object) {
  if (loading_ || object->destroyed_) return;
  // Walk copies: a hook may destroy its own or another entry (which erases it from the list) or
  // add new ones. Added components ran their hooks when they were added; an entry that was
  // destroyed or moved to another parent meanwhile is skipped.
  std::vector<std::shared_ptr<Component>> components = object->components_;
  for (auto& c : components) {
    if (object->destroyed_) return;
    if (c->gameObject_ == object) RefreshComponent(c.get());
  }
  std::vector<std::shared_ptr<GameObject>> children = object->children_;
  for (auto& child : children) {
    if (object->destroyed_) return;
    if (child->parent_ == object) RefreshSubtree(child.get());
  }
}

void Host::RefreshComponent(Component* c) {
  if (loading_ || c->destroyed_) return;
  GameObject* go = c->gameObject_;
  if (!c->created_) {
    if (!go->activeInHierarchy()) return;
    c->created_ = true;
    Guard("OnCreate", [c] { c->OnCreate(); }, c);
    if (c->destroyed_) return;
  }
  bool objectActive = go->activeInHierarchy();
  // Routines belong to the object's activity, not the component's enabled flag: disabling only
  // the component leaves them running; deactivating the object stops them, enabled or not.
  if (!objectActive)
    if (auto* b = dynamic_cast<Behaviour*>(c)) StopAllRoutines(b);
  bool shouldLive = objectActive && c->enabled_;
  if (shouldLive == c->live_) return;
  Live(c, shouldLive);
  if (shouldLive) Guard("OnEnable", [c] { c->OnEnable(); }, c);
  else Guard("OnDisable", [c] { c->OnDisable(); }, c);
}

void Host::Live(Component* c, bool live) {
  c->live_ = live;
  if (live) {
    c->updateSlot_ = updates_.size();
    updates_.push_back(c);
    if (!c->started_ && !c->startQueued_) {
      c->startQueued_ = true;
      starts_.emplace_back(c);
    }
  } else if (c->updateSlot_ != SIZE_MAX) {
    updates_[c->updateSlot_] = nullptr;
    c->updateSlot_ = SIZE_MAX;
    updatesDirty_ = true;
  }
}

void Host::Destroy(Object* target) {
  if (!target || target->destroyed_) return;
  std::shared_ptr<Object> owned = target->weak_from_this().lock();
  if (owned) pendingDestroy_.push_back(std::move(owned));
}

void Host::DestroyImmediate(Object* target) {
  if (!target || target->destroyed_) return;
  if (auto* go = dynamic_cast<GameObject*>(target)) DestroyNow(go);
  else if (auto* c = dynamic_cast<Component*>(target)) DestroyComponentNow(c);
}

void Host::DestroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  c->beingDestroyed_ = true;
  auto* b = dynamic_cast<Behaviour*>(c);
  if (b) StopAllRoutines(b);
  if (c->live_) {
    Live(c, false);
    Guard("OnDisable", [c] { c->OnDisable(); }, c);
    if (b) StopAllRoutines(b);  // the disable hook may have started one
  }
  if (c->created_) Guard("OnDestroy", [c] { c->OnDestroy(); }, c);
  c->destroyed_ = true;
  auto& list = c->gameObject_->components_;
  auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
  if (it != list.end()) {
    Bury(std::move(*it));
    list.erase(it);
  }
}

void Host::DestroyNow(GameObject* object) {
  if (object->destroyed_) return;
  // Children first, so a parent's OnDestroy still finds its own components but not dead children.
  while (!object->children_.empty()) DestroyNow(object->children_.back().get());
  while (!object->components_.empty()) DestroyComponentNow(object->components_.back().get());
  object->destroyed_ = true;
  std::shared_ptr<GameObject> owned;
  if (GameObject* parent = object->parent_) {
    auto& siblings = parent->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [object](auto& c) { return c.get() == object; });
    if (it != siblings.end()) {
      owned = std::move(*it);
      siblings.erase(it);
    }
  } else {
    owned = DetachRoot(object);
  }
  if (owned) Bury(std::move(owned));
}

void Host::Bury(std::shared_ptr<Object> object) { graveyard_.push_back(std::move(object)); }

// ---------------------------------------------------------------- Host: routines

RoutineHandle Host::StartRoutine(Behaviour* owner, Routine routine) {
  GameObject* go = owner ? owner->gameObject() : nullptr;
  if (!owner || owner->IsDestroyed() || !go || !go->activeInHierarchy()) {
    Log::Error(fmt::format("Coroutine couldn't be started because the game object '{}' is inactive!",
                           go ? go->name() : std::string("(none)")));
    return {};
  }
  auto state = std::make_shared<RoutineState>();
  state->coroutine = routine.Release();
  state->coroutine.promise().state = state.get();
  state->owner = owner;
  routines_.push_back(state);
  owner->routines_.push_back(state);
  std::erase_if(owner->routines_, [](auto& s) { return s->finished; });
  ResumeRoutine(state);
  return RoutineHandle(state);
}

void Host::ResumeRoutine(const std::shared_ptr<RoutineState>& state) {
  state->running = true;
  state->wait = RoutineState::Wait::None;
  state->coroutine.resume();
  state->running = false;
  auto& promise = state->coroutine.promise();
  if (promise.error) {
    std::exception_ptr error = std::exchange(promise.error, nullptr);
    Guard("routine", [&] { std::rethrow_exception(error); }, state->owner);
    state->finished = true;
  }
  if (state->coroutine.done()) state->finished = true;
  if (state->finished) {
    state->coroutine.destroy();
    state->coroutine = nullptr;
  }
}

void Host::StopRoutine(Behaviour* owner, const RoutineHandle& handle) {
  auto state = handle.Lock();
  if (!state || state->owner != owner || state->finished) return;
  state->finished = true;
  if (!state->running) {
    state->coroutine.destroy();
    state->coroutine = nullptr;
  }
}

void Host::StopAllRoutines(Behaviour* owner) {
  for (auto& state : owner->routines_) {
    if (state->finished) continue;
    state->finished = true;
    if (!state->running) {
      state->coroutine.destroy();
      state->coroutine = nullptr;
    }
  }
  owner->routines_.clear();
}

double Host::NextWorkTime() const {
  const double now = clock_->Time();
  if (!queue_.Empty() || !starts_.empty()) return now;
  double next = std::numeric_limits<double>::infinity();
  for (const auto& state : routines_) {
    if (state->finished) continue;
    if (state->wait != RoutineState::Wait::Seconds) return now;
    next = std::min(next, state->wakeTime);
  }
  return next;
}

double Host::NextFrameTime() const {
  const double now = clock_->Time();
  if (OutsideWork::InFlight() > 0) return now;
  double next = NextWorkTime();
  for (const auto& demand : frameDemands_) {
    if (next <= now) break;
    next = std::min(next, demand.next());
  }
  return next;
}

void Host::RunRoutines() {
  uint64_t frame = clock_->FrameCount();
  double now = clock_->Time();
  size_t count = routines_.size();  // routines started during this stage wait for a later frame
  for (size_t i = 0; i < count; ++i) {
    auto state = routines_[i];
    if (state->finished || state->running || state->suspendFrame >= frame) continue;
    bool ready = state->wait == RoutineState::Wait::Frame ||
                 (state->wait == RoutineState::Wait::Seconds && now >= state->wakeTime);
    if (ready) ResumeRoutine(state);
  }
  std::erase_if(routines_, [](auto& s) { return s->finished && !s->running; });
}

}  // namespace Engine
