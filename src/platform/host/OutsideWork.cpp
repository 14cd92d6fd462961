#include "platform/host/OutsideWork.h"

#include <chrono>

namespace Engine {
namespace {
std::atomic<int> inFlight{0};
std::mutex mutex;
std::condition_variable changed;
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

void OutsideWork::Notify() { changed.notify_all(); }

void OutsideWork::WaitIdle() {
  while (inFlight.load() > 0) {
    if (pump) pump();
    std::unique_lock lock(mutex);
    // A short wait: the pump may need to run again (HTTP progress) even when no thread signals.
    changed.wait_for(lock, std::chrono::milliseconds(1), [] { return inFlight.load() == 0; });
  }
}

}  // namespace Engine
