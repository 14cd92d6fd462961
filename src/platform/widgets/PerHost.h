// One instance of a system per Host (the event system, the layout rebuilder, the tween system),
// made on first use and living exactly as long as that host.
//
// T needs a constructor T(Host&) and a member `void Install(Host&, const std::shared_ptr<T>&)`
// that adds its frame stages; the stages hold the shared pointer, so the instance dies with the
// host's stage list and a later host never sees a stale one. Main thread only.
//
//   EventSystem& events = PerHost<EventSystem>::For(host);
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/host/Host.h"

namespace Engine {

template <class T>
class PerHost {
 public:
  static T& For(Host& host) {
    auto& entries = Entries();
    for (auto it = entries.begin(); it != entries.end();) {
      if (it->second.expired()) {
        it = entries.erase(it);
        continue;
      }
      if (it->first == &host) return *it->second.lock();
      ++it;
    }
    auto made = std::make_shared<T>(host);
    entries.emplace_back(&host, made);
    made->Install(host, made);
    return *made;
  }
  // The instance of `host` if it has been made, else null.
  static T* Find(Host& host) {
    for (auto& [h, weak] : Entries())
      if (h == &host)
        if (auto strong = weak.lock()) return strong.get();
    return nullptr;
  }

 private:
  static std::vector<std::pair<Host*, std::weak_ptr<T>>>& Entries() {
    static std::vector<std::pair<Host*, std::weak_ptr<T>>> entries;
    return entries;
  }
};

}  // namespace Engine
