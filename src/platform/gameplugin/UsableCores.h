// How many CPUs this process may run on: the CPU affinity set (as `taskset` or a container's
// cpuset leaves it), not the machine's core count. For sizing helper thread pools.
//
// Any thread.
#pragma once

namespace Engine {

// At least 1.
unsigned UsableCores();

}  // namespace Engine
