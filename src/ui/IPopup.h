#pragma once

#include <functional>

// A screen that can animate in and out.
class IPopup {
 public:
  virtual ~IPopup() = default;
  virtual void Show() = 0;
  // onReady (may be empty) runs when the exit is over.
  virtual void Hide(std::function<void()> onReady) = 0;
};
