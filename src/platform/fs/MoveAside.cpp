#include "platform/fs/MoveAside.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace Engine::Fs {
namespace {

namespace fs = std::filesystem;

// Empties the folder open at `dirFd` (which this takes), then the caller unlinks it.
int EmptyFolder(int dirFd) {
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    int err = errno;
    ::close(dirFd);
    return err;
  }
  int first = 0;
  std::vector<std::string> folders;
  errno = 0;
  while (dirent* e = ::readdir(dir)) {
    const char* name = e->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (::unlinkat(::dirfd(dir), name, 0) == 0) continue;
    if (errno == EISDIR || errno == EPERM) {
      folders.emplace_back(name);  // after the listing, which unlinking would disturb
    } else if (errno != ENOENT && first == 0) {
      first = errno;
    }
  }
  for (const std::string& name : folders) {
    int sub = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int err = sub < 0 ? errno : EmptyFolder(sub);
    if (err == 0 && ::unlinkat(::dirfd(dir), name.c_str(), AT_REMOVEDIR) != 0) err = errno;
    if (err != 0 && err != ENOENT && first == 0) first = err;
  }
  ::closedir(dir);
  return first;
}

}  // namespace

fs::path MakeAsideFolder(const fs::path& parent) {
  std::string aside = (parent / (std::string(kAsidePrefix) + "XXXXXX")).string();
  if (!::mkdtemp(aside.data())) return {};
  return aside;
}

int RemoveTree(const fs::path& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return 0;
  if (errno != EISDIR && errno != EPERM) return errno;
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : errno;
  int err = EmptyFolder(fd);
  if (err != 0) return err;
  return ::rmdir(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

}  // namespace Engine::Fs
