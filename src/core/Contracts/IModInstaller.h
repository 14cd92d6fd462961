// The installer bridge as the application core sees it: the place install results come back
// from. The core knows only this contract; the app's composition says where the installer is
// (SetFinder), as it says which window manager the locator hands out. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/host/PerHost.h"

namespace Quillfen {

class IModInstaller {
 public:
  using Finder = std::function<IModInstaller*()>;
  virtual ~IModInstaller() = default;

  // Replaces the actions run when the installer reports a result (on the main thread).
  virtual void SetCallbacks(std::function<void()> OnSuccess, std::function<void(std::string)> OnError) = 0;

  // The installer, or null when there is none (never set, or gone).
  static IModInstaller* Find() {
    const Finder* finder = finder_.Find();
    return finder && *finder ? (*finder)() : nullptr;
  }
  // For the current host.
  static void SetFinder(Finder finder) { *finder_ = std::move(finder); }

 private:
  static inline Engine::PerHost<Finder> finder_;
};

}  // namespace Quillfen
