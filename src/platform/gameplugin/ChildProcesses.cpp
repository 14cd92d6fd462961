#include "platform/gameplugin/ChildProcesses.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <thread>

#include "platform/host/Log.h"

extern char** environ;

namespace Engine {
namespace {

struct Child {
  pid_t pid;
  std::string program;
};

std::mutex mutex;
std::vector<Child> children;  // guarded by mutex

void ReapLocked() {
  for (auto it = children.begin(); it != children.end();) {
    int status = 0;
    pid_t r = ::waitpid(it->pid, &status, WNOHANG);
    if (r == 0) { ++it; continue; }
    if (r == it->pid && WIFEXITED(status) && WEXITSTATUS(status) != 0)
      Log::Warning(it->program + " ended with exit status " + std::to_string(WEXITSTATUS(status)));
    else if (r == it->pid && WIFSIGNALED(status))
      Log::Warning(it->program + " ended by signal " + std::to_string(WTERMSIG(status)));
    it = children.erase(it);
  }
}

}  // namespace

bool ChildProcesses::Start(const std::vector<std::string>& argv, std::string& error) {
  if (argv.empty() || argv[0].empty()) {
    error = "no program was given";
    return false;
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

  std::lock_guard lock(mutex);
  ReapLocked();
  pid_t pid = 0;
  int err = ::posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (err != 0) {
    error = "could not start " + argv[0] + ": " + std::strerror(err);
    return false;
  }
  children.push_back({pid, argv[0]});
  return true;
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

}  // namespace Engine
