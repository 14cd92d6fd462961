// A listener list that an SDK raises from its delivery thread while the main thread adds and
// removes listeners. Raise calls a snapshot taken under the lock, outside it, so a listener
// removed on the main thread during a delivery may still get that one event: handlers that act
// on app state hand over to the main thread and check there that they still care.
//
//   auto id = ad->OnAdClosed.Add([] { ... });   // main thread
//   ad->OnAdClosed.Remove(id);
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace Engine {

// Writes to the log that a listener threw; the event goes on to the other listeners.
void ReportSdkListenerFailure();

template <class... Args>
class SdkEvent {
 public:
  using Listener = std::function<void(Args...)>;
  using Id = unsigned long;

  Id Add(Listener listener) {
    std::lock_guard lock(mutex_);
    Id id = ++nextId_;
    listeners_.push_back({id, std::move(listener)});
    return id;
  }
  void Remove(Id id) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAll() {
    std::lock_guard lock(mutex_);
    listeners_.clear();
  }
  size_t Count() const {
    std::lock_guard lock(mutex_);
    return listeners_.size();
  }
  // Any thread. Exceptions from listeners are the listener's business: they are caught and logged.
  void Raise(Args... args) const {
    std::vector<Entry> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot = listeners_;
    }
    for (const auto& e : snapshot) {
      try {
        e.listener(args...);
      } catch (...) {
        ReportSdkListenerFailure();
      }
    }
  }

 private:
  struct Entry {
    Id id;
    Listener listener;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> listeners_;
  Id nextId_ = 0;
};

}  // namespace Engine
