#include "platform/fs/MoveAside.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace Engine::Fs {

namespace fs = std::filesystem;

fs::path MoveAside(const fs::path& folder) {
  std::string aside = (folder.parent_path() / (std::string(kAsidePrefix) + "XXXXXX")).string();
  if (!::mkdtemp(aside.data())) return {};
  if (::rename(folder.c_str(), (fs::path(aside) / "pack").c_str()) != 0) {
    const int err = errno;
    ::rmdir(aside.c_str());
    errno = err;
    return {};
  }
  return aside;
}

}  // namespace Engine::Fs
