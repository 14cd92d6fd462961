// One instance of a system per Host (the event system, the layout rebuilder, the tween system),
// made on first use and living exactly as long as that host.
//
// T needs a constructor T(Host&) and a member `void Install(Host&, const std::shared_ptr<T>&)`
// that adds its frame stages. The instance is kept in the host's own state (Host::State, late,
// so app state going with the host still finds it) and by its stages, so it dies with the host
// and a later host never sees a stale one. Main thread only.
//
//   EventSystem& events = HostSystem<EventSystem>::For(host);
#pragma once

#include <memory>

#include "platform/host/PerHost.h"

namespace Engine {

template <class T>
class HostSystem {
 public:
  static T& For(Host& host) {
    auto& slot = slot_.For(host);
    if (!slot) {
      slot = std::make_shared<T>(host);
      slot->Install(host, slot);
    }
    return *slot;
  }
  // The instance of `host` if it has been made, else null.
  static T* Find(const Host& host) {
    auto* slot = slot_.FindIn(host);
    return slot ? slot->get() : nullptr;
  }

 private:
  static inline PerHost<std::shared_ptr<T>, Host::Teardown::Late> slot_;
};

}  // namespace Engine
