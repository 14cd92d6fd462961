// Whole-process start of a window program, measured from outside: the time from just before the
// fork to the first line of its output (standard output or error) that holds PATTERN, and the
// process's peak resident memory once it has shown SETTLE seconds more of itself and been asked
// to quit (SIGTERM, which SDL turns into a quit event).
//
//   qf_bench_start PATTERN SETTLE -- PROGRAM [ARGS...]
// prints "first-frame-ms: …", "peak-rss-kb: …" and "exit: …"; the program's own lines are
// dropped. The app shows its first frame with `--log-level info` ("first frame shown"); the
// hello window prints "first-frame-ms".
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchClock.h"

int main(int argc, char** argv) {
  if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
    std::fprintf(stderr, "usage: qf_bench_start PATTERN SETTLE -- PROGRAM [ARGS...]\n");
    return 2;
  }
  const std::string pattern = argv[1];
  const double settle = std::atof(argv[2]);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return 1;
  const double t0 = BenchClock::WallSeconds();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::execvp(argv[4], argv + 4);
    std::perror(argv[4]);
    ::_exit(127);
  }
  ::close(fds[1]);
  double firstMs = -1, quitAt = -1;
  std::string pending;
  for (bool open = true; open;) {
    const double now = BenchClock::WallSeconds();
    if (quitAt > 0 && now >= quitAt) {
      ::kill(pid, SIGTERM);
      quitAt = -1;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int waitMs = quitAt > 0 ? static_cast<int>((quitAt - now) * 1000) + 1 : (firstMs < 0 ? 30000 : -1);
    if (::poll(&p, 1, waitMs) == 0) {
      if (firstMs < 0) break;  // no first frame in 30 s
      continue;
    }
    char buffer[4096];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) {
      open = false;
      continue;
    }
    if (firstMs >= 0) continue;
    pending.append(buffer, static_cast<size_t>(n));
    if (pending.find(pattern) != std::string::npos) {
      firstMs = (BenchClock::WallSeconds() - t0) * 1000;
      quitAt = BenchClock::WallSeconds() + settle;
    }
    if (pending.size() > 65536) pending.erase(0, pending.size() - pattern.size());
  }
  if (firstMs < 0) ::kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  std::printf("first-frame-ms: %.1f\npeak-rss-kb: %ld\nexit: %d\n", firstMs, usage.ru_maxrss,
              WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return firstMs < 0 ? 1 : 0;
}
