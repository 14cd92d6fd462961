// A writer process killed with SIGKILL at random moments must always leave a complete version of
// the preferences file: the last one it reported as written, or the one after it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "PrefsCrashState.h"
#include "platform/host/Log.h"
#include "platform/prefs/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;

// Which step the store's contents correspond to, or -1 when they match no step at all.
std::int32_t StepOf(const Engine::PreferenceStore& store, std::int32_t candidate) {
  if (candidate == 0) return store.Entries().empty() ? 0 : -1;
  auto keys = CrashState::Keys(candidate);
  if (store.Entries().size() != keys.size() + 1) return -1;
  for (const auto& [key, value] : keys)
    if (store.GetInt(key, -1) != value) return -1;
  if (store.GetString("blob") != CrashState::Blob(candidate)) return -1;
  return candidate;
}

struct Child {
  pid_t pid = -1;
  int reportFd = -1;
};

Child StartWriter(const std::string& path, std::int32_t firstStep) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  std::string first = std::to_string(firstStep);
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(5);
    int out = ::dup(fds[1]);  // without O_CLOEXEC, so the writer inherits it
    char fdText[16];
    int n = out, len = 0;
    char digits[16];
    do { digits[len++] = char('0' + n % 10); n /= 10; } while (n > 0);
    for (int i = 0; i < len; ++i) fdText[i] = digits[len - 1 - i];
    fdText[len] = '\0';
    const char* argv[] = {QF_PREFS_CRASH_WRITER, path.c_str(), first.c_str(), fdText, nullptr};
    ::execv(QF_PREFS_CRASH_WRITER, const_cast<char* const*>(argv));
    ::_exit(6);
  }
  ::close(fds[1]);
  return {pid, fds[0]};
}

// Waits for the writer to report that it has loaded the store (a slow start, under a sanitizer
// say, would otherwise be all that the kills ever hit).
bool WaitUntilLoaded(int fd) {
  pollfd ready{fd, POLLIN, 0};
  std::int32_t marker = 0;
  return ::poll(&ready, 1, 20000) == 1 && ::read(fd, &marker, sizeof marker) == sizeof marker && marker == -1;
}

// Waits for one completed write; the parent reads the step again with LastReported.
bool WaitForStep(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return ::poll(&ready, 1, 20000) == 1;
}

// The last step the writer reported before it died, or `fallback` when it reported none.
std::int32_t LastReported(int fd, std::int32_t fallback) {
  std::int32_t last = fallback, step;
  while (::read(fd, &step, sizeof step) == sizeof step) last = step;
  ::close(fd);
  return last;
}

TEST(PreferenceStoreCrash, KilledWriterAlwaysLeavesACompleteVersion) {
  unsigned seed = 20240611;
  if (const char* s = std::getenv("QF_CRASH_SEED")) seed = unsigned(std::strtoul(s, nullptr, 10));
  SCOPED_TRACE("seed " + std::to_string(seed) + " (set QF_CRASH_SEED to repeat another)");
  std::mt19937 random(seed);
  fs::path dir = fs::temp_directory_path() / ("qf-prefs-crash-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  struct RemoveOnExit {
    fs::path dir;
    ~RemoveOnExit() { fs::remove_all(dir); }
  } cleanup{dir};
  const std::string path = (dir / "prefs.json").string();

  std::int32_t verified = 0;  // the step the file is known to hold
  int killedWhileRunning = 0;
  std::chrono::microseconds stepTime{0};
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Child child = StartWriter(path, verified + 1);
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(WaitUntilLoaded(child.reportFd));
    if (round == 0) {
      // Kills are spread over a few steps' time, however fast this build writes.
      auto start = std::chrono::steady_clock::now();
      ASSERT_TRUE(WaitForStep(child.reportFd));
      stepTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    }
    std::uniform_int_distribution<long> delayMicros(0, std::max<long>(25000, 4 * stepTime.count()));
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    ::kill(child.pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++killedWhileRunning;
    else ADD_FAILURE() << "writer ended on its own, status " << status;
    std::int32_t reported = LastReported(child.reportFd, verified);

    Engine::LogCapture capture;
    Engine::PreferenceStore store(path);
    EXPECT_TRUE(capture.Records().empty()) << capture.Records().front().message;
    std::int32_t found = StepOf(store, reported);
    if (found < 0) found = StepOf(store, reported + 1);
    ASSERT_GE(found, 0) << "the file holds neither step " << reported << " nor step " << reported + 1;
    verified = found;
  }
  EXPECT_EQ(killedWhileRunning, 30);
  EXPECT_GE(verified, 10) << "the writer barely ran; the kills proved little";

  // Loading cleaned up temporaries of killed writes; nothing was ever set aside as damaged.
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename(), "prefs.json") << "left behind: " << entry.path();
}

}  // namespace
