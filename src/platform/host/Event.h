// Listener lists for taps, toggles and app events: add, remove, remove all, invoke all.
//
// Listeners are removed by the id AddListener returned, or by the key they were added with (an
// object that owns them, usually `this`). Invoke calls each listener inside the host's guard, in
// the order they were added. A listener added during Invoke is first called by the next Invoke;
// one removed during Invoke is not called again, even by the Invoke under way.
//
//   Event<bool> onValueChanged;
//   auto id = onValueChanged.AddListener([](bool on) { ... });
//   onValueChanged.AddListener(this, [this](bool on) { Refresh(on); });
//   onValueChanged.RemoveListener(this);
#pragma once

#include <functional>
#include <vector>

#include "platform/host/Guard.h"

namespace Engine {

using ListenerId = unsigned long;

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  ListenerId AddListener(Listener listener) { return AddListener(nullptr, std::move(listener)); }
  ListenerId AddListener(const void* key, Listener listener) {
    ListenerId id = ++nextId_;
    listeners_.push_back({id, key, std::move(listener)});
    return id;
  }
  void RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  // Removes every listener added with `key`.
  void RemoveListener(const void* key) {
    if (!key) return;
    std::erase_if(listeners_, [key](const Entry& e) { return e.key == key; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t Count() const { return listeners_.size(); }
  bool Contains(ListenerId id) const {
    for (const auto& e : listeners_)
      if (e.id == id) return true;
    return false;
  }

  void Invoke(Args... args) const {
    auto snapshot = listeners_;
    for (const auto& e : snapshot) {
      if (!Contains(e.id)) continue;
      Guard("listener", [&] { e.listener(args...); });
    }
  }

 private:
  struct Entry {
    ListenerId id;
    const void* key;
    Listener listener;
  };
  std::vector<Entry> listeners_;
  ListenerId nextId_ = 0;
};

}  // namespace Engine
