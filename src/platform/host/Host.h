// The host: one scene of objects, the set that survives scene loads, and the frame loop.
//
// A frame, in this order (Host::RunFrame is the one place that does it):
//   0. on a virtual clock, wait until no outside work is in flight (OutsideWork.h);
//   1. advance the clock;
//   2. drain the MainThreadQueue;
//   3. first-frame hooks of components enabled since the last pass, so input never reaches a
//      component that has not started;
//   4. stage Input: systems that feed input and step transfers (event system, HTTP), then the
//      first-frame hooks of what input enabled;
//   5. per-frame hooks;
//   6. resume timed routines whose wait is over;
//   7. stage Animate: step tweens;
//   8. stage Render;
//   9. destroy what was scheduled for the end of the frame;
//  10. stage EndOfFrame (the preference store's flush).
// Scene load: instantiate all objects (no hooks), then creation and enable hooks of every active
// component, then the after-load hooks registered with AddAfterFirstLoadHook (first load only),
// then frames begin.
//
// One host is current per process (Host::Current); tests make their own. Main thread only,
// except Queue().Post, which any thread may call.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/Clock.h"
#include "platform/host/Component.h"
#include "platform/host/GameObject.h"
#include "platform/host/MainThreadQueue.h"

namespace Engine {

enum class FrameStage { Input, Animate, Render, EndOfFrame };

class Host {
 public:
  explicit Host(std::unique_ptr<Clock> clock = std::make_unique<VirtualClock>());
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The host of this process; throws InvalidOperationException when there is none.
  static Host& Current();
  static bool HasCurrent();

  Clock& clock() { return *clock_; }
  MainThreadQueue& Queue() { return queue_; }

  // --- frames
  void RunFrame();
  // Runs frames until the clock has advanced by `seconds` (virtual clock) or `frames` frames.
  void RunFrames(uint64_t frames);
  void RunFor(double seconds);
  // Systems the frame loop steps at a stage; returns an id for RemoveStage.
  int AddStage(FrameStage stage, std::string name, std::function<void()> step);
  void RemoveStage(int id);
  // Work run once after the first scene load completes (static after-load hooks).
  void AddAfterFirstLoadHook(std::string name, std::function<void()> hook);

  // --- scene
  // Objects made between BeginLoad and FinishLoad run no hooks until FinishLoad.
  void BeginLoad();
  void FinishLoad();
  void AbortLoad();  // drops what was made since BeginLoad, running no hooks
  bool IsLoading() const { return loading_; }
  // Destroys every root that does not survive scene loads, at once (with their hooks).
  void UnloadScene();
  // Roots of the scene, then those that survive loads.
  std::vector<GameObject*> Roots() const;
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  void MarkSurvivesLoads(GameObject* object);
  bool SurvivesLoads(const GameObject* object) const;

  void Destroy(Object* target);           // at the end of the frame
  void DestroyImmediate(Object* target);  // now

  // The first component that is a T, on an object active in the hierarchy and enabled.
  template <class T>
  T* FindFirstObjectOfType() const;
  // Objects matching "a/b/c": an object named c below one named b below one named a, at any depth.
  std::vector<GameObject*> FindByPath(std::string_view path, bool includeInactive = true) const;
  // Calls `visit` for every object, depth-first, roots first.
  void ForEachObject(const std::function<void(GameObject*)>& visit) const;

  // --- per-host state
  // What app code keeps "for the process" (singletons, flags, the current language) lives with
  // the host, so a fresh host starts as a fresh process does and nothing needs resetting. Each
  // key names one value of type T, made with T() on first use and destroyed with the host after
  // its objects (newest first). PerHost.h wraps this for static fields.
  // Teardown::Late is for the platform services the rest is built on (the ad SDKs, the Java
  // side): such a state goes after every ordinary one, so the app's state can still reach it
  // while it goes. The order is fixed by the first use.
  enum class Teardown { WithOthers, Late };
  template <class T>
  T& State(const void* key, Teardown teardown = Teardown::WithOthers);
  template <class T>
  T* FindState(const void* key) const;

  // --- used by GameObject and Behaviour
  void AttachRoot(std::shared_ptr<GameObject> object);
  std::shared_ptr<GameObject> DetachRoot(GameObject* object);
  void RefreshSubtree(GameObject* object);
  void RefreshComponent(Component* component);
  RoutineHandle StartRoutine(Behaviour* owner, Routine routine);
  void StopRoutine(Behaviour* owner, const RoutineHandle& handle);
  void StopAllRoutines(Behaviour* owner);
  size_t RoutineCount() const { return routines_.size(); }
  // The clock time at which a frame next has work of the host's own: now (Time()) when an action
  // is queued, a first-frame hook is due or a routine waits for a frame; the earliest timed
  // routine's wake time; infinity when nothing waits. A loop that sleeps between frames uses it.
  double NextWorkTime() const;
  // The one question a loop that sleeps between frames asks: the clock time at which the next
  // frame is wanted (now when something moves, infinity when nothing waits). The earliest of
  // NextWorkTime(), outside work in flight (now) and every frame demand.
  double NextFrameTime() const;
  // A system that needs frames beyond the host's own work (tweens playing, a picture that just
  // changed) says when: `next` returns a clock time, the current one for the next frame, or
  // infinity. Returns an id for RemoveFrameDemand.
  int AddFrameDemand(std::string name, std::function<double()> next);
  void RemoveFrameDemand(int id);

 private:
  struct Stage {
    int id;
    FrameStage stage;
    std::string name;
    std::function<void()> step;
  };

  void RunStage(FrameStage stage);
  void RunStarts();
  void RunUpdates();
  void RunRoutines();
  void ResumeRoutine(const std::shared_ptr<RoutineState>& state);
  void DestroyNow(GameObject* object);
  void DestroyComponentNow(Component* component);
  void Live(Component* component, bool live);
  void Bury(std::shared_ptr<Object> object);

  std::unique_ptr<Clock> clock_;
  MainThreadQueue queue_;
  std::vector<std::shared_ptr<GameObject>> roots_;
  std::vector<std::shared_ptr<GameObject>> surviving_;
  std::vector<Stage> stages_;
  struct FrameDemand {
    int id;
    std::string name;
    std::function<double()> next;
  };
  std::vector<FrameDemand> frameDemands_;
  int nextStageId_ = 1;
  std::vector<std::pair<std::string, std::function<void()>>> afterLoadHooks_;
  bool firstLoadDone_ = false;
  bool loading_ = false;
  size_t rootsBeforeLoad_ = 0;

  std::vector<Component*> updates_;     // live components; null slots are compacted after updates
  bool updatesDirty_ = false;
  std::vector<Ref<Component>> starts_;  // enabled since the last first-frame stage
  std::vector<std::shared_ptr<RoutineState>> routines_;
  std::vector<std::shared_ptr<Object>> pendingDestroy_;
  std::vector<std::shared_ptr<Object>> graveyard_;  // destroyed this frame; freed at its end
  struct StateSlot {
    const void* key;
    std::shared_ptr<void> value;
    Teardown teardown;
  };
  void DestroyStates();
  std::vector<StateSlot> states_;  // in order of creation
  Host* previous_ = nullptr;
};

template <class T>
T& Host::State(const void* key, Teardown teardown) {
  if (T* found = FindState<T>(key)) return *found;
  auto made = std::make_shared<T>();
  T* raw = made.get();
  states_.push_back({key, std::move(made), teardown});
  return *raw;
}

template <class T>
T* Host::FindState(const void* key) const {
  for (const auto& slot : states_)
    if (slot.key == key) return static_cast<T*>(slot.value.get());
  return nullptr;
}

template <class T>
T* Host::FindFirstObjectOfType() const {
  T* found = nullptr;
  ForEachObject([&](GameObject* go) {
    if (found || !go->activeInHierarchy()) return;
    for (const auto& c : go->components()) {
      if (c->IsDestroyed() || !c->EnabledFlag()) continue;
      if (T* t = dynamic_cast<T*>(c.get())) {
        found = t;
        return;
      }
    }
  });
  return found;
}

// Object paths, "a/b/c": the names of an object's ancestors (in order, any depth apart) and its own.
std::vector<std::string_view> SplitObjectPath(std::string_view path);
bool MatchesObjectPath(const GameObject* object, const std::vector<std::string_view>& names);

// Static shorthands for app code, in the style the app was written against.
inline void Destroy(Object* target) { Host::Current().Destroy(target); }
inline void DestroyImmediate(Object* target) { Host::Current().DestroyImmediate(target); }
inline void DontDestroyOnLoad(GameObject* object) { Host::Current().MarkSurvivesLoads(object); }
template <class T>
T* FindFirstObjectOfType() { return Host::Current().FindFirstObjectOfType<T>(); }

// Frame time facts of the current host.
struct Time {
  static double time() { return Host::Current().clock().Time(); }
  static float deltaTime() { return Host::Current().clock().DeltaTime(); }
  static uint64_t frameCount() { return Host::Current().clock().FrameCount(); }
};

}  // namespace Engine
