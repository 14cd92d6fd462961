#include "platform/fs/AtomicFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

#include <fmt/format.h>

namespace Engine::Fs {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporaryMark = ".tmp";
constexpr std::size_t kTemporaryRandom = 6;  // mkstemp's XXXXXX

fs::path FolderOf(const std::string& path) {
  fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

bool WriteAll(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string ErrnoText(int error) { return std::strerror(error); }

std::string WriteResult::Describe() const {
  if (failedStep.empty()) return "";
  return fmt::format("{} failed: {}", failedStep, ErrnoText(error));
}

namespace {

std::string RandomTemporaryName(const std::string& path) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string temporary = path + std::string(kTemporaryMark);
  for (std::size_t i = 0; i < kTemporaryRandom; ++i) temporary += kAlphabet[random() % (sizeof kAlphabet - 1)];
  return temporary;
}

}  // namespace

std::string TemporaryName(const std::string& path) {
  for (;;) {
    std::string name = RandomTemporaryName(path);
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) return name;
  }
}

WriteResult WriteTemporary(const std::string& path, std::string_view bytes, std::string& temporary,
                           unsigned permissions, bool sync) {
  WriteResult result;
  int fd = -1;
  // open with O_EXCL rather than mkstemp: the kernel applies the umask to `permissions`.
  for (int attempt = 0; attempt < 32 && fd < 0; ++attempt) {
    temporary = RandomTemporaryName(path);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(permissions));
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    result.failedStep = "create";
    result.error = errno;
    temporary.clear();
    return result;
  }
  auto fail = [&](const char* step, int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    temporary.clear();
    result.failedStep = step;
    result.error = error;
    return result;
  };
  if (!WriteAll(fd, bytes)) return fail("write", errno);
  if (sync && ::fsync(fd) != 0) return fail("fsync", errno);
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail("close", errno);
  return result;
}

WriteResult ReplaceFile(const std::string& path, std::string_view bytes, unsigned permissions, bool sync) {
  std::string temporary;
  WriteResult result = WriteTemporary(path, bytes, temporary, permissions, sync);
  if (!result.failedStep.empty()) return result;
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    result.failedStep = "rename";
    result.error = errno;
    ::unlink(temporary.c_str());
    return result;
  }
  result.replaced = true;
  if (!sync) return result;

  // The new file is in place; the folder's fsync makes the rename itself durable.
  int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int error = 0;
  if (dir < 0) {
    error = errno;
  } else {
    if (::fsync(dir) != 0 && errno != EINVAL) error = errno;
    ::close(dir);
  }
  if (error != 0) {
    result.failedStep = "folder sync";
    result.error = error;
  }
  return result;
}

void RemoveStaleTemporaries(const std::string& path) {
  const std::string prefix = fs::path(path).filename().string() + std::string(kTemporaryMark);
  std::error_code ec;
  for (fs::directory_iterator it(FolderOf(path), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + kTemporaryRandom && name.starts_with(prefix) &&
        std::all_of(name.end() - kTemporaryRandom, name.end(), [](unsigned char c) { return std::isalnum(c); })) {
      std::error_code removeError;
      if (it->is_regular_file(removeError)) fs::remove(it->path(), removeError);
    }
  }
}

ReadResult ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  ReadResult result;
  auto notRegular = [&](const struct stat& st) {
    result.status = ReadStatus::NotRegular;
    result.reason = S_ISDIR(st.st_mode)  ? "it is a folder"
                    : S_ISFIFO(st.st_mode) ? "it is a FIFO, not a regular file"
                    : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "it is a device, not a regular file"
                                                                 : "it is not a regular file";
    return result;
  };
  auto tooLarge = [&](unsigned long long size) {
    result.status = ReadStatus::TooLarge;
    result.reason = fmt::format("it is {} bytes, over the limit of {}", size, maxBytes);
    return result;
  };
  auto failed = [&](int error) {
    result.status = error == ENOENT || error == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
    result.error = error;
    result.reason = ErrnoText(error);
    return result;
  };

  // Look before opening: opening some devices has effects of its own.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return failed(errno);
  if (!S_ISREG(st.st_mode)) return notRegular(st);
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) return tooLarge(static_cast<unsigned long long>(st.st_size));

  // Non-blocking, and checked again: the name may have been swapped for a FIFO meanwhile.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return failed(errno);
  if (::fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    return failed(error);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return notRegular(st);
  }
  result.bytes.reserve(static_cast<std::size_t>(std::min<unsigned long long>(st.st_size, maxBytes)));
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      result.bytes.clear();
      return failed(error);
    }
    if (n == 0) break;
    // A file that grows while we read is held to the same limit.
    if (result.bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
      ::close(fd);
      unsigned long long seen = result.bytes.size() + static_cast<std::size_t>(n);
      result.bytes.clear();
      return tooLarge(seen);
    }
    result.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  result.status = ReadStatus::Ok;
  return result;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int error = errno;
  if (error != EINVAL && error != ENOSYS) return error;
  // The file system cannot refuse to replace; check first.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string SetAside(const std::string& path, std::string_view label, int& error) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = fmt::format("{}.{}-{}", path, label, stamp);
  error = EEXIST;
  for (int n = 0; n < 1000 && error == EEXIST; ++n) {
    std::string aside = n == 0 ? base : fmt::format("{}-{}", base, n);
    error = RenameNoReplace(path, aside);
    if (error == 0) return aside;
  }
  return "";
}

}  // namespace Engine::Fs
