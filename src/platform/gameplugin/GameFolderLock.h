// Serialises every change to one game data folder (imports, removals, turning packs on in a
// world), across threads and processes: flock on the folder itself. Every path to the folder
// reaches the same lock, no lock file is left anywhere, and the kernel drops the lock of a
// killed process. flock belongs to the open file, so two threads of one process exclude each
// other as two processes do.
//
// Blocks in the constructor until the lock is held; released when the object goes. `waiting`,
// when given, is called once before blocking when someone else holds the lock.
//
//   Engine::GameFolderLock lock(gameDir);
//   if (lock.Error() != 0) return Fail(std::strerror(lock.Error()));
#pragma once

#include <filesystem>
#include <functional>

#include "platform/gameplugin/UniqueFd.h"

namespace Engine {

class GameFolderLock {
 public:
  explicit GameFolderLock(const std::filesystem::path& gameDir, const std::function<void()>& waiting = {});
  // Without waiting: Error() is EWOULDBLOCK when someone else holds the lock.
  struct NoWait {};
  GameFolderLock(const std::filesystem::path& gameDir, NoWait);
  GameFolderLock(const GameFolderLock&) = delete;
  GameFolderLock& operator=(const GameFolderLock&) = delete;

  // 0 when the lock is held, else the errno of the open or the flock that failed.
  int Error() const { return error_; }

 private:
  UniqueFd fd_;
  int error_ = 0;
};

}  // namespace Engine
