// What another program's unsaved data costs an import: a 10 MB pack (500 files) imported on a
// quiet disk, and again while another process has about 1 GB written but not yet on disk on the
// same file system. The import syncs only what it wrote, so the figure stays near its quiet time;
// a sync of the whole file system (what syncfs would cost at the same moment) is printed beside
// it. Median of the runs; one "figure: value" line each.
//
//   qf_bench_import_sync [work folder] [runs] [MiB of other data]   (defaults: $TMPDIR or /tmp, 3, 1024)
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/gameplugin/PackImporter.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void AddEntry(archive* a, const std::string& name, const std::string& data) {
  archive_entry* e = archive_entry_new();
  archive_entry_set_pathname(e, name.c_str());
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_perm(e, 0644);
  archive_entry_set_size(e, static_cast<la_int64_t>(data.size()));
  archive_write_header(a, e);
  archive_write_data(a, data.data(), data.size());
  archive_entry_free(e);
}

// 500 files of 20 KiB: pictures that do not compress and text that does.
void BuildPack(const fs::path& file) {
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  archive_write_open_filename(a, file.c_str());
  AddEntry(a, "manifest.json",
           R"({"format_version": 2, "header": {"name": "Sync Bench", "uuid": "5a1b0c52-7d1e-4f3a-9b2c-5e8d7f6a4b3c",
               "version": [1, 0, 0], "min_engine_version": [1, 20, 0]},
               "modules": [{"type": "resources", "uuid": "5b2c1d63-8e2f-4a4b-8c3d-6f9e8a7b5c4d", "version": [1, 0, 0]}]})");
  std::mt19937_64 random(42);
  std::string data(20 << 10, '\0');
  for (int i = 0; i < 500; ++i) {
    if (i % 2 == 0) {
      for (std::size_t k = 0; k + 8 <= data.size(); k += 8) {
        std::uint64_t v = random();
        std::memcpy(&data[k], &v, 8);
      }
    } else {
      data.assign(20 << 10, 'a' + static_cast<char>(i % 26));
    }
    AddEntry(a, "textures/set" + std::to_string(i % 20) + "/file_" + std::to_string(i) + ".bin", data);
  }
  archive_write_close(a);
  archive_write_free(a);
}

void SyncAll(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
}

// Another process writes `mib` MiB to `file` and exits without syncing: the data stays in the
// page cache, waiting for the disk.
void WriteUnsynced(const fs::path& file, std::size_t mib) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string chunk(1 << 20, '\0');
    std::mt19937_64 random(7);
    for (std::size_t i = 0; fd >= 0 && i < mib; ++i) {
      for (std::size_t k = 0; k + 8 <= chunk.size(); k += 4096) {
        std::uint64_t v = random();
        std::memcpy(&chunk[k], &v, 8);
      }
      if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) ::_exit(1);
    }
    ::_exit(fd >= 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// Dirty page cache, in MiB, as the kernel counts it.
long DirtyMiB() {
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "Dirty: %ld kB", &kb) == 1) break;
  std::fclose(f);
  return kb < 0 ? -1 : kb / 1024;
}

double Import(const fs::path& pack, const fs::path& game) {
  fs::remove_all(game);
  fs::create_directories(game);
  Engine::GamePluginSettings settings;
  settings.gameDir = game;
  auto start = Clock::now();
  Engine::ImportResult result = Engine::Import(pack, settings);
  double seconds = Since(start);
  if (!result.ok) {
    std::fprintf(stderr, "import failed: %s\n", result.message.c_str());
    std::exit(1);
  }
  return seconds;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::path(tmp && *tmp ? tmp : "/tmp");
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const std::size_t mib = argc > 3 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[3]))) : 1024;
  const fs::path work = base / ("qf-bench-sync-" + std::to_string(::getpid()));
  fs::create_directories(work);
  const fs::path pack = work / "sync.mcpack", game = work / "com.mojang", other = work / "other.bin";
  BuildPack(pack);
  std::printf("other_unsynced_mib: %zu\n", mib);
  std::printf("runs: %d (median)\n", runs);

  std::vector<double> quiet, busy, whole;
  long dirty = 0;
  for (int i = 0; i < runs; ++i) {
    SyncAll(work);
    quiet.push_back(Import(pack, game));
    SyncAll(work);
    WriteUnsynced(other, mib);
    dirty = std::max(dirty, DirtyMiB());
    busy.push_back(Import(pack, game));
    auto start = Clock::now();
    SyncAll(work);  // what a sync of the whole file system would have added
    whole.push_back(Since(start));
    fs::remove(other);
  }
  std::printf("dirty_before_import_mib: %ld\n", dirty);
  const double q = Median(quiet), b = Median(busy);
  std::printf("import_10mb_quiet_s: %.3f\n", q);
  std::printf("import_10mb_with_unsynced_s: %.3f\n", b);
  std::printf("import_10mb_with_unsynced_vs_quiet: %.2f (goal: at most 1.5)\n", b / q);
  std::printf("syncfs_with_unsynced_s: %.3f\n", Median(whole));
  SyncAll(work);
  fs::remove_all(work);
  return 0;
}
