#include "platform/gameplugin/UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

namespace Engine {

unsigned UsableCores() {
  // The set may be larger than cpu_set_t on machines with many CPUs: grow until it fits.
  for (std::size_t cpus = 1024; cpus <= (1u << 16); cpus *= 2) {
    const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
    std::vector<unsigned char> storage(bytes);
    auto* set = reinterpret_cast<cpu_set_t*>(storage.data());
    if (::sched_getaffinity(0, bytes, set) == 0) return std::max(1, CPU_COUNT_S(bytes, set));
    if (errno != EINVAL) break;
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace Engine
