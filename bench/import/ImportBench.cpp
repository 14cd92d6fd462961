// Imports three generated packs and compares, in the same run, the time with `bsdtar -xf` (and
// `unzip` when it is installed) unpacking the same archive into an empty folder:
//
//   100mb   about 100 MB in 5,000 files, half pictures that do not compress, half text
//   tiny    50,000 files of a few hundred bytes
//   10mb    about 10 MB in 500 files
//
// The import's time includes its sync to disk before the rename into the game's folder; the
// tools do not sync, so the cost of a sync of the same data after bsdtar is printed beside it.
// CPU time (user and system, all threads) is printed for the import and for bsdtar with its sync.
// The disk's write floor is the time to write the same files into the same folders, from
// memory, on as many threads as the import may use, then sync them: what no unpacker can beat.
// The median of the runs counts. Output is one "figure: value" line each.
//
//   qf_bench_import [work folder] [runs] [pack]   (defaults: $TMPDIR or /tmp, 5 runs, every pack)
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <atomic>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/gameplugin/PackImporter.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct PackShape {
  const char* name;
  std::size_t randomFiles, randomSize;  // pictures that do not compress
  std::size_t textFiles, textSize;      // JSON-like text
  std::size_t folders;
};

constexpr PackShape kShapes[] = {
    {"100mb", 2500, 20 << 10, 2500, 20 << 10, 100},
    {"tiny", 0, 0, 50'000, 300, 500},
    {"10mb", 250, 20 << 10, 250, 20 << 10, 20},
};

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

// Written entry by entry, so building it costs no more memory than one file.
void BuildPack(const fs::path& file, const PackShape& shape) {
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  archive_write_open_filename(a, file.c_str());
  AddEntry(a, "manifest.json",
           R"({"format_version": 2, "header": {"name": "Benchmark Pack", "uuid": "6a1b0c52-7d1e-4f3a-9b2c-5e8d7f6a4b3c",
               "version": [1, 0, 0], "min_engine_version": [1, 20, 0]},
               "modules": [{"type": "resources", "uuid": "7b2c1d63-8e2f-4a4b-8c3d-6f9e8a7b5c4d", "version": [1, 0, 0]}]})");
  std::mt19937_64 random(42);
  std::string data(shape.randomSize, '\0');
  for (std::size_t i = 0; i < shape.randomFiles; ++i) {
    for (std::size_t k = 0; k + 8 <= data.size(); k += 8) {
      std::uint64_t v = random();
      std::memcpy(&data[k], &v, 8);
    }
    AddEntry(a, "textures/set" + std::to_string(i % shape.folders) + "/picture_" + std::to_string(i) + ".png", data);
  }
  for (std::size_t i = 0; i < shape.textFiles; ++i) {
    std::string text;
    text.reserve(shape.textSize + 128);
    while (text.size() < shape.textSize)
      text += "{\"minecraft:entity\": {\"description\": {\"identifier\": \"bench:mob_" + std::to_string(random() % 1000) +
              "\"}, \"components\": {\"minecraft:health\": {\"value\": " + std::to_string(random() % 40) + "}}}}\n";
    AddEntry(a, "entities/group" + std::to_string(i % shape.folders) + "/mob_" + std::to_string(i) + ".json", text);
  }
  archive_write_close(a);
  archive_write_free(a);
}

bool OnPath(const char* tool) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    if (::access((dirs.substr(start, end - start) + "/" + tool).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void Fresh(const fs::path& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
}

// Flushes what earlier runs left dirty, so that each run pays only for its own data.
double Sync(const fs::path& dir) {
  auto start = Clock::now();
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
  return Since(start);
}

double CpuSeconds(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double SelfCpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return CpuSeconds(u);
}

double lastToolCpu = 0;  // of the last RunTool's child

double RunTool(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double seconds = Since(start);
  lastToolCpu = CpuSeconds(usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0]);
    std::exit(1);
  }
  return seconds;
}

double RunImport(const fs::path& archive, const fs::path& game) {
  Engine::GamePluginSettings settings;
  settings.gameDir = game;
  auto start = Clock::now();
  Engine::ImportResult result = Engine::Import(archive, settings);
  double seconds = Since(start);
  if (!result.ok) {
    std::fprintf(stderr, "import failed: %s\n", result.message.c_str());
    std::exit(1);
  }
  return seconds;
}

struct File {
  std::string path;
  std::string data;
};

// The archive's files, in memory, for the write floor.
std::vector<File> ReadFiles(const fs::path& archive) {
  std::vector<File> files;
  struct archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  archive_read_open_filename(a, archive.c_str(), 1 << 20);
  archive_entry* e = nullptr;
  while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
    File f{archive_entry_pathname(e), std::string(static_cast<std::size_t>(archive_entry_size(e)), '\0')};
    if (!f.data.empty()) archive_read_data(a, f.data.data(), f.data.size());
    files.push_back(std::move(f));
  }
  archive_read_free(a);
  return files;
}

// Writes the files below `dir` on `threads` threads, then syncs the file system.
double WriteFloor(const std::vector<File>& files, const fs::path& dir, unsigned threads) {
  auto start = Clock::now();
  std::set<fs::path> folders;
  for (const File& f : files) folders.insert((dir / f.path).parent_path());
  for (const fs::path& folder : folders) fs::create_directories(folder);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < files.size();) {
      int fd = ::open((dir / files[i].path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0) std::exit(1);
      if (!files[i].data.empty() && ::write(fd, files[i].data.data(), files[i].data.size()) < 0) std::exit(1);
      ::close(fd);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  Sync(dir);
  return Since(start);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  fs::path base = argc > 1 ? fs::path(argv[1]) : fs::path(tmp && *tmp ? tmp : "/tmp");
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  if (!OnPath("bsdtar")) {
    std::fprintf(stderr, "bsdtar is not installed (package libarchive-tools)\n");
    return 1;
  }
  const bool unzip = OnPath("unzip");
  fs::path work = base / ("qf-bench-import-" + std::to_string(getpid()));
  fs::create_directories(work);
  std::printf("cores: %u\n", std::thread::hardware_concurrency());
  std::printf("runs: %d (median)\n", runs);

  const std::string only = argc > 3 ? argv[3] : "";
  for (const PackShape& shape : kShapes) {
    if (!only.empty() && only != shape.name) continue;
    const fs::path archive = work / (std::string(shape.name) + ".mcpack");
    BuildPack(archive, shape);
    std::uintmax_t unpacked = 0;
    std::printf("pack_%s_files: %zu\n", shape.name, shape.randomFiles + shape.textFiles + 1);
    std::printf("pack_%s_archive_mib: %.1f\n", shape.name, static_cast<double>(fs::file_size(archive)) / (1 << 20));
    {
      std::ifstream warm(archive, std::ios::binary);  // every side reads from the page cache
      std::vector<char> buffer(1 << 20);
      while (warm.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {}
    }
    std::vector<double> ours, tar, zip, sync, oursCpu, tarCpu, floor;
    const std::vector<File> files = ReadFiles(archive);
    const unsigned threads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    const fs::path game = work / "com.mojang", out = work / "out";
    for (int i = 0; i < runs; ++i) {
      Fresh(out);
      Sync(work);
      tar.push_back(RunTool({"bsdtar", "-xf", archive.string(), "-C", out.string()}));
      const double beforeSync = SelfCpu();
      sync.push_back(Sync(work));
      tarCpu.push_back(lastToolCpu + SelfCpu() - beforeSync);
      Fresh(out);
      Sync(work);
      floor.push_back(WriteFloor(files, out, threads));
      if (unzip) {
        Fresh(out);
        Sync(work);
        zip.push_back(RunTool({"unzip", "-q", "-o", archive.string(), "-d", out.string()}));
      }
      Fresh(game);
      Sync(work);
      const double beforeImport = SelfCpu();
      ours.push_back(RunImport(archive, game));
      oursCpu.push_back(SelfCpu() - beforeImport);
      if (i == 0)
        for (const auto& e : fs::recursive_directory_iterator(game))
          if (e.is_regular_file()) unpacked += e.file_size();
    }
    std::printf("pack_%s_unpacked_mib: %.1f\n", shape.name, static_cast<double>(unpacked) / (1 << 20));
    const double o = Median(ours), t = Median(tar);
    std::printf("import_%s_s: %.3f\n", shape.name, o);
    std::printf("bsdtar_%s_s: %.3f\n", shape.name, t);
    std::printf("sync_after_bsdtar_%s_s: %.3f\n", shape.name, Median(sync));
    std::printf("import_%s_vs_bsdtar: %.2f\n", shape.name, o / t);
    std::printf("bsdtar_sync_%s_s: %.3f\n", shape.name, Median(tar) + Median(sync));
    std::printf("import_%s_cpu_s: %.3f\n", shape.name, Median(oursCpu));
    std::printf("bsdtar_sync_%s_cpu_s: %.3f\n", shape.name, Median(tarCpu));
    std::printf("write_floor_%s_s: %.3f\n", shape.name, Median(floor));
    std::printf("import_%s_vs_write_floor: %.2f\n", shape.name, o / Median(floor));
    if (unzip) {
      std::printf("unzip_%s_s: %.3f\n", shape.name, Median(zip));
      std::printf("import_%s_vs_unzip: %.2f\n", shape.name, o / Median(zip));
    }
    fs::remove_all(out);
    fs::remove_all(game);
    fs::remove(archive);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak_rss_mib: %.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  fs::remove_all(work);
  return 0;
}
