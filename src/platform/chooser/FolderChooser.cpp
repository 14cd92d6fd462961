#include "platform/chooser/FolderChooser.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/gameplugin/ChildProcesses.h"

extern char** environ;

namespace Engine {
namespace {

std::mutex useMutex;
std::shared_ptr<IFolderChooser> inUse;  // per process: set by the composition

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A folder as a chooser printed it: one absolute path on the first line.
FolderChoice FromOutput(std::string out, const std::string& program) {
  if (auto nl = out.find('\n'); nl != std::string::npos) out.resize(nl);
  if (out.empty() || out[0] != '/')
    return {FolderChoiceOutcome::Failed, {}, program + " answered with something that is not a folder"};
  return {FolderChoiceOutcome::Chosen, std::filesystem::path(out), {}};
}

}  // namespace

std::filesystem::path PathFromFileUri(const std::string& uri) {
  const std::string prefix = "file://";
  if (uri.compare(0, prefix.size(), prefix) != 0) return {};
  std::string rest = uri.substr(prefix.size());
  // "file://localhost/x" names the same file as "file:///x"; another host is not ours.
  if (rest.compare(0, 9, "localhost") == 0) rest.erase(0, 9);
  if (rest.empty() || rest[0] != '/') return {};
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%') {
      if (i + 2 >= rest.size()) return {};
      int hi = HexValue(rest[i + 1]), lo = HexValue(rest[i + 2]);
      if (hi < 0 || lo < 0) return {};
      char c = static_cast<char>(hi * 16 + lo);
      if (c == '\0') return {};
      path += c;
      i += 2;
    } else {
      path += rest[i];
    }
  }
  return std::filesystem::path(path);
}

ProgramFolderChooser::ProgramFolderChooser(std::vector<std::string> argv, std::string titleFlag)
    : argv_(std::move(argv)), titleFlag_(std::move(titleFlag)) {}

std::shared_ptr<ProgramFolderChooser> ProgramFolderChooser::Zenity() {
  return std::make_shared<ProgramFolderChooser>(std::vector<std::string>{"zenity", "--file-selection", "--directory"},
                                                "--title");
}

std::shared_ptr<ProgramFolderChooser> ProgramFolderChooser::Kdialog() {
  return std::make_shared<ProgramFolderChooser>(std::vector<std::string>{"kdialog", "--getexistingdirectory", "."},
                                                "--title");
}

FolderChoice ProgramFolderChooser::Choose(const std::string& title) {
  const std::string& program = argv_.at(0);
  std::string path = program.find('/') != std::string::npos ? program : ChildProcesses::FindOnPath(program);
  if (path.empty()) return {FolderChoiceOutcome::NoChooser, {}, program + " is not installed"};

  std::vector<std::string> args = argv_;
  if (!titleFlag_.empty()) {
    args.push_back(titleFlag_);
    args.push_back(title);
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {FolderChoiceOutcome::Failed, {}, std::string("pipe: ") + std::strerror(errno)};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  pid_t pid = 0;
  int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    return {FolderChoiceOutcome::Failed, {}, program + " could not be started: " + std::strerror(spawned)};
  }
  std::string out;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n > 0) {
      if (out.size() < 64 * 1024) out.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return FromOutput(std::move(out), program);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 1) return {FolderChoiceOutcome::Cancelled, {}, {}};
  return {FolderChoiceOutcome::Failed, {}, program + " failed"};
}

DesktopFolderChooser::DesktopFolderChooser()
    : backends_{std::make_shared<PortalFolderChooser>(), ProgramFolderChooser::Zenity(), ProgramFolderChooser::Kdialog()} {}

DesktopFolderChooser::DesktopFolderChooser(std::vector<std::shared_ptr<IFolderChooser>> backends)
    : backends_(std::move(backends)) {}

FolderChoice DesktopFolderChooser::Choose(const std::string& title) {
  std::string tried;
  for (const auto& backend : backends_) {
    FolderChoice choice = backend->Choose(title);
    if (choice.outcome != FolderChoiceOutcome::NoChooser) return choice;
    tried += (tried.empty() ? "" : "; ") + choice.message;
  }
  return {FolderChoiceOutcome::NoChooser, {}, tried};
}

void StandInFolderChooser::Answer(std::filesystem::path folder) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(folder));
}

FolderChoice StandInFolderChooser::Choose(const std::string& title) {
  std::lock_guard lock(mutex_);
  titles_.push_back(title);
  if (answers_.empty()) return {FolderChoiceOutcome::NoChooser, {}, "no answer was given to the stand-in chooser"};
  std::filesystem::path folder = std::move(answers_.front());
  answers_.pop_front();
  if (folder.empty()) return {FolderChoiceOutcome::Cancelled, {}, {}};
  return {FolderChoiceOutcome::Chosen, std::move(folder), {}};
}

std::vector<std::string> StandInFolderChooser::Titles() const {
  std::lock_guard lock(mutex_);
  return titles_;
}

void FolderChooser::Use(std::shared_ptr<IFolderChooser> chooser) {
  std::lock_guard lock(useMutex);
  inUse = std::move(chooser);
}

std::shared_ptr<IFolderChooser> FolderChooser::Current() {
  std::lock_guard lock(useMutex);
  if (!inUse) inUse = std::make_shared<DesktopFolderChooser>();
  return inUse;
}

}  // namespace Engine
