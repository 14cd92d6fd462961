// Actions posted from any thread to run on the main thread, at the start of the next frame.
//
// Post locks, pushes and wakes the loop; Drain swaps the batch out and runs it unlocked, so an
// action may post again without deadlock (it runs in the following frame).
//
//   queue.Post([this] { OnImportFinished(); });   // from a worker thread
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace Engine {

class MainThreadQueue {
 public:
  using Action = std::function<void()>;

  // Any thread.
  void Post(Action action);
  // Main thread: runs everything posted before the call, each inside the host's guard.
  void Drain();
  bool Empty() const;
  // Called after each Post (the desktop loop wakes its event wait with it). Set before threads start.
  void SetWake(std::function<void()> wake) { wake_ = std::move(wake); }

 private:
  mutable std::mutex mutex_;
  std::vector<Action> pending_;
  std::vector<Action> running_;
  std::function<void()> wake_;
};

}  // namespace Engine
