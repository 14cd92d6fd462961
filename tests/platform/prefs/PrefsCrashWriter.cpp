// Crash-test child: prefs_crash_writer PATH FIRST_STEP REPORT_FD
// Applies steps FIRST_STEP, FIRST_STEP+1, ... to the store at PATH, writing each through Save()
// or FlushIfDirty(), and reports every completed write as a 4-byte step number on REPORT_FD
// (after -1 once the store is loaded).
// Runs until it is killed (or a generous bound is reached).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "PrefsCrashState.h"
#include "platform/prefs/PreferenceStore.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::int32_t first = std::atoi(argv[2]);
  const int report = std::atoi(argv[3]);
  Engine::PreferenceStore store(argv[1]);
  const std::int32_t loaded = -1;
  if (::write(report, &loaded, sizeof loaded) != sizeof loaded) return 4;
  for (std::int32_t step = first; step < first + 200000; ++step) {
    store.SetInt(fmt::format("k{}", step % 10), step);
    store.SetString("blob", CrashState::Blob(step));
    bool written = step % 3 == 0 ? store.Save() : store.FlushIfDirty();
    if (!written) return 3;
    if (::write(report, &step, sizeof step) != sizeof step) return 4;
  }
  return 0;
}
