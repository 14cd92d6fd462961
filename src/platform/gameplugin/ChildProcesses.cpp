#include "platform/gameplugin/ChildProcesses.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <mutex>
#include <thread>

#include "platform/gameplugin/UniqueFd.h"

#include "platform/host/Log.h"

extern char** environ;

namespace Engine {
namespace {

struct Child {
  pid_t pid;
  std::string program;
  UniqueFd output;  // the child's standard output and error, or -1
};

// At most this much of a child's output reaches the log; an opener that starts a browser may
// hand it these descriptors, and a browser can talk for a long time.
constexpr size_t kMaxOutputBytes = 16 * 1024;
constexpr int kMaxOutputLines = 20;

// A memory file rather than a pipe: nothing has to read while the child runs, and a program the
// child leaves running never gets SIGPIPE from a pipe whose reader is gone.
UniqueFd MakeOutputFile() {
  return UniqueFd(::memfd_create("quillfen-child-output", MFD_CLOEXEC | MFD_ALLOW_SEALING));
}

// Logs what the child wrote, one record a line, and seals the file so what it left running
// cannot fill memory with more.
void LogOutput(const Child& child, bool failed) {
  if (child.output.Get() < 0) return;
  ::fcntl(child.output.Get(), F_ADD_SEALS, F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SHRINK);
  std::string text(kMaxOutputBytes, '\0');
  ssize_t n = ::pread(child.output.Get(), text.data(), text.size(), 0);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  int lines = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    if (++lines > kMaxOutputLines) {
      Log::Write(failed ? LogLevel::Warning : LogLevel::Info, child.program + ": (more output left out)");
      break;
    }
    Log::Write(failed ? LogLevel::Warning : LogLevel::Info, child.program + ": " + line);
  }
}

// Per process: the children are this process's, whichever host started them.
std::mutex mutex;
std::vector<Child> children;  // guarded by mutex

// Logs an ended child's output and how it ended; returns its exit status, or 128 + the signal.
int LogEnd(const Child& child, int status) {
  const bool failed = !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  LogOutput(child, failed);
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) != 0) Log::Warning(child.program + " ended with exit status " + std::to_string(WEXITSTATUS(status)));
    return WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) {
    Log::Warning(child.program + " ended by signal " + std::to_string(WTERMSIG(status)));
    return 128 + WTERMSIG(status);
  }
  return 128;
}

void ReapLocked() {
  for (auto it = children.begin(); it != children.end();) {
    int status = 0;
    pid_t r = ::waitpid(it->pid, &status, WNOHANG);
    if (r == 0) { ++it; continue; }
    if (r == it->pid) LogEnd(*it, status);
    it = children.erase(it);
  }
}

// Start's work; returns the child's id, or 0 with `error` set.
pid_t Spawn(const std::vector<std::string>& argv, std::string& error) {
  if (argv.empty() || argv[0].empty()) {
    error = "no program was given";
    return 0;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
  flags |= POSIX_SPAWN_SETSID;
#endif
  posix_spawnattr_setflags(&attr, flags);

  // Its output goes to the log, not to the app's terminal; it reads nothing.
  UniqueFd output = MakeOutputFile();
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (output.Get() >= 0) {
    posix_spawn_file_actions_adddup2(&files, output.Get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files, output.Get(), STDERR_FILENO);
  }

  std::lock_guard lock(mutex);
  ReapLocked();
  pid_t pid = 0;
  int err = ::posix_spawnp(&pid, args[0], &files, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  if (err != 0) {
    error = "could not start " + argv[0] + ": " + std::strerror(err);
    return 0;
  }
  children.push_back({pid, argv[0], std::move(output)});
  return pid;
}

}  // namespace

bool ChildProcesses::Start(const std::vector<std::string>& argv, std::string& error) {
  return Spawn(argv, error) != 0;
}

int ChildProcesses::Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout, std::string& error) {
  const pid_t pid = Spawn(argv, error);
  if (pid == 0) return -1;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    {
      std::lock_guard lock(mutex);
      auto it = std::find_if(children.begin(), children.end(), [&](const Child& c) { return c.pid == pid; });
      // Another thread's reap got it first: its end is logged, its status is gone.
      if (it == children.end()) return 0;
      int status = 0;
      const pid_t r = ::waitpid(pid, &status, WNOHANG);
      if (r != 0) {
        const int result = r == pid ? LogEnd(*it, status) : 128;
        children.erase(it);
        return result;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) return kStillRunning;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void ChildProcesses::ReapFinished() {
  std::lock_guard lock(mutex);
  ReapLocked();
}

bool ChildProcesses::WaitAll(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    {
      std::lock_guard lock(mutex);
      ReapLocked();
      if (children.empty()) return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string ChildProcesses::FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    // A relative entry would search the working folder, which is not the user's choice.
    if (dir.empty() || dir[0] != '/') continue;
    const std::string candidate = dir + "/" + program;
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace Engine
