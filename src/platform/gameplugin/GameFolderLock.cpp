#include "platform/gameplugin/GameFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace Engine {

GameFolderLock::GameFolderLock(const std::filesystem::path& gameDir, const std::function<void()>& waiting)
    : fd_(::open(gameDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_.Get() < 0) {
    error_ = errno;
    return;
  }
  int taken;
  while ((taken = ::flock(fd_.Get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (taken == 0) return;
  if (errno == EWOULDBLOCK && waiting) waiting();
  while (::flock(fd_.Get(), LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    error_ = errno;
    fd_.Reset();
    return;
  }
}

GameFolderLock::GameFolderLock(const std::filesystem::path& gameDir, NoWait)
    : fd_(::open(gameDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_.Get() < 0) {
    error_ = errno;
    return;
  }
  while (::flock(fd_.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    error_ = errno;
    fd_.Reset();
    return;
  }
}

}  // namespace Engine
