#include "platform/host/MainThreadQueue.h"

#include "platform/host/Guard.h"
#include "platform/host/OutsideWork.h"

namespace Engine {

void MainThreadQueue::Post(Action action) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(action));
  }
  OutsideWork::Notify();
  if (wake_) wake_();
}

void MainThreadQueue::Drain() {
  {
    std::lock_guard lock(mutex_);
    running_.swap(pending_);
  }
  for (auto& action : running_) Guard("queued action", [&] { action(); });
  running_.clear();
}

bool MainThreadQueue::Empty() const {
  std::lock_guard lock(mutex_);
  return pending_.empty();
}

}  // namespace Engine
