#include "platform/gameplugin/StagedSync.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gameplugin/UniqueFd.h"
#include "platform/gameplugin/UsableCores.h"

namespace Engine::Importer {
namespace {

// Below this many files one thread syncs them all: threads only pay off for real work, and the
// order of a small import's steps stays the same from run to run.
constexpr std::size_t kFilesForThreads = 64;
constexpr unsigned kMaxThreads = 8;
// Descriptors opened ahead of the syncing threads, at most.
constexpr std::size_t kQueued = 256;

class Syncer {
 public:
  explicit Syncer(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~Syncer() { Finish(); }

  // Takes the descriptor; it is synced and closed on a helper, or here when there is none.
  void Add(int fd) {
    if (threads_.empty()) {
      Sync(fd);
      return;
    }
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return queue_.size() < kQueued; });
    queue_.push_back(fd);
    ready_.notify_one();
  }

  int Finish() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    return error_.load();
  }

  void Fail(int err) {
    int none = 0;
    error_.compare_exchange_strong(none, err);
  }

 private:
  void Sync(int fd) {
    if (::fsync(fd) != 0 && errno != EINVAL) Fail(errno);
    ::close(fd);
  }
  void Work() {
    for (;;) {
      int fd;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return done_ || !queue_.empty(); });
        if (queue_.empty()) return;
        fd = queue_.front();
        queue_.pop_front();
      }
      room_.notify_one();
      Sync(fd);
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<int> queue_;
  bool done_ = false;
  std::atomic<int> error_{0};
};

// From this many files, one syncfs may replace the fsyncs: when what the rest of the machine has
// waiting to be written would take less time than the fsyncs. On this kind of disk an fsync
// costs about what writing kBytesPerFsync does (measured with qf_bench_import: 50,000 fsyncs
// of tiny files took as long as writing some 3 GB).
constexpr std::size_t kFilesForSyncfs = 1000;
constexpr std::uint64_t kBytesPerFsync = 64 << 10;
constexpr std::uint64_t kOthersAlways = 32ull << 20;  // little enough to flush whatever the count

// Dirty and Writeback of /proc/meminfo: what the whole machine has yet to put on disk.
std::uint64_t PendingBytes() {
  std::FILE* f = std::fopen("/proc/meminfo", "re");
  if (!f) return UINT64_MAX;
  std::uint64_t total = 0;
  bool found = false;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    unsigned long long kb = 0;
    if (std::sscanf(line, "Dirty: %llu kB", &kb) == 1 || std::sscanf(line, "Writeback: %llu kB", &kb) == 1) {
      total += kb * 1024;
      found = true;
    }
  }
  std::fclose(f);
  return found ? total : UINT64_MAX;
}

// Counts files, to choose the number of threads; stops counting at `enough`.
std::size_t CountFiles(int dirFd, std::size_t enough) {
  int fd = ::dup(dirFd);
  if (fd < 0) return 0;
  ::lseek(fd, 0, SEEK_SET);
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return 0;
  }
  std::size_t count = 0;
  std::vector<std::string> folders;
  while (dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (e->d_type == DT_DIR) folders.emplace_back(e->d_name);
    else ++count;
  }
  for (const std::string& name : folders) {
    if (count >= enough) break;
    UniqueFd sub(::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (sub.Get() >= 0) count += CountFiles(sub.Get(), enough - count);
  }
  ::closedir(dir);
  return count;
}

// Hands every file below the folder to `syncer`, then the folder itself (which it takes).
void Walk(int dirFd, Syncer& syncer) {
  int listFd = ::dup(dirFd);
  if (listFd < 0) {
    syncer.Fail(errno);
    ::close(dirFd);
    return;
  }
  ::lseek(listFd, 0, SEEK_SET);
  DIR* dir = ::fdopendir(listFd);
  if (!dir) {
    syncer.Fail(errno);
    ::close(listFd);
    ::close(dirFd);
    return;
  }
  std::vector<std::string> folders;
  while (dirent* e = ::readdir(dir)) {
    const char* name = e->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    unsigned char type = e->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR) {
      folders.emplace_back(name);
    } else if (type == DT_REG) {
      int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) syncer.Fail(errno);
      else syncer.Add(fd);
    }
  }
  ::closedir(dir);
  for (const std::string& name : folders) {
    int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) syncer.Fail(errno);
    else Walk(sub, syncer);
  }
  syncer.Add(dirFd);
}

}  // namespace

int SyncTree(int rootFd, std::uint64_t written) {
  if (written > 0) {
    const std::size_t files = CountFiles(rootFd, SIZE_MAX);
    const std::uint64_t others = std::max<std::uint64_t>(kOthersAlways, files * kBytesPerFsync);
    const std::uint64_t pending = files >= kFilesForSyncfs ? PendingBytes() : UINT64_MAX;
    if (pending != UINT64_MAX && pending <= written + others) return ::syncfs(rootFd) == 0 ? 0 : errno;
  }
  const unsigned cores = std::min(UsableCores(), kMaxThreads);
  const bool many = cores > 1 && CountFiles(rootFd, kFilesForThreads) >= kFilesForThreads;
  Syncer syncer(many ? cores : 0);
  int root = ::dup(rootFd);
  if (root < 0) return errno;
  Walk(root, syncer);
  return syncer.Finish();
}

}  // namespace Engine::Importer
