#include "platform/host/OutsideWork.h"

#include <chrono>

namespace Engine {
namespace {
// Per process: a worker thread holds a token without knowing any host, and the one running host
// waits for all of them.
std::atomic<int> inFlight{0};
std::mutex mutex;
std::condition_variable changed;
uint64_t notifications = 0;  // guarded by mutex; a WaitIdle that sees it move wakes at once
std::function<void()> pump;  // main thread only
}  // namespace

void OutsideWork::Begin() { inFlight.fetch_add(1); }

void OutsideWork::End() {
  {
    std::lock_guard lock(mutex);
    inFlight.fetch_sub(1);
  }
  changed.notify_all();
}

int OutsideWork::InFlight() { return inFlight.load(); }

void OutsideWork::SetPump(std::function<void()> p) { pump = std::move(p); }

void OutsideWork::Notify() {
  {
    std::lock_guard lock(mutex);
    ++notifications;
  }
  changed.notify_all();
}

void OutsideWork::WaitIdle() {
  while (inFlight.load() > 0) {
    if (pump) pump();
    std::unique_lock lock(mutex);
    const uint64_t seen = notifications;
    // A short wait: the pump may need to run again (HTTP progress) even when no thread signals.
    changed.wait_for(lock, std::chrono::milliseconds(1),
                     [seen] { return inFlight.load() == 0 || notifications != seen; });
  }
}

}  // namespace Engine
