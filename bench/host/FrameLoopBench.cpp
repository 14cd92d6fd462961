// Ten virtual minutes of a busy scene on the headless host: a few hundred objects whose
// components have per-frame hooks and running routines. Prints frames per wall second and the
// cost of a frame.
#include <chrono>
#include <cstdio>

#include "platform/host/Host.h"

namespace {

class Spinner : public Engine::Behaviour {
 public:
  float angle = 0;
  int ticks = 0;

 protected:
  void OnFirstFrame() override { StartRoutine(Tick()); }
  void OnFrame() override { angle += 90.0f * Engine::Time::deltaTime(); }

 private:
  Engine::Routine Tick() {
    for (;;) {
      ++ticks;
      co_await Engine::WaitForSeconds{0.25f};
      co_await Engine::NextFrame{};
    }
  }
};

class Idle : public Engine::Behaviour {};

}  // namespace

int main() {
  constexpr int kObjects = 300;
  constexpr uint64_t kFrames = 36'000;  // ten minutes at 60 frames a second
  Engine::Host host;
  for (int i = 0; i < kObjects; ++i) {
    Engine::GameObject* parent = Engine::GameObject::Create("group" + std::to_string(i));
    parent->AddComponent<Spinner>();
    Engine::GameObject* child = host.CreateObject("leaf", parent);
    child->AddComponent<Idle>();
    if (i % 10 == 0) child->SetActive(false);
  }
  auto start = std::chrono::steady_clock::now();
  host.RunFrames(kFrames);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("objects: %d (plus %d children), routines: %zu\n", kObjects, kObjects, host.RoutineCount());
  std::printf("virtual time: %.1f s in %llu frames\n", host.clock().Time(), static_cast<unsigned long long>(kFrames));
  std::printf("wall time: %.3f s\n", seconds);
  std::printf("frames per wall second: %.0f\n", static_cast<double>(kFrames) / seconds);
  std::printf("microseconds per frame: %.2f\n", seconds * 1e6 / static_cast<double>(kFrames));
  std::printf("ten virtual minutes %s one wall second\n", seconds < 1.0 ? "took under" : "took OVER");
  return 0;
}
