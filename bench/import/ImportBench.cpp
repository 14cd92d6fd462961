// Imports a ~100 MB pack (half incompressible pictures, half compressible text) and compares the
// time with `bsdtar -xf` of the same archive into an empty folder; also prints the import's peak
// memory (getrusage ru_maxrss) against the process's baseline.
//
//   qf_bench_import [work folder] [runs]     (defaults: $TMPDIR or /tmp, 3 runs; best run counts)
#include <archive.h>
#include <archive_entry.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/gameplugin/PackImporter.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kRandomFiles = 50, kRandomSize = 1 << 20;   // 50 MiB that does not compress
constexpr std::size_t kTextFiles = 500, kTextSize = 100 << 10;    // ~49 MiB of JSON-like text

double MiB(double bytes) { return bytes / (1024.0 * 1024.0); }

long MaxRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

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
std::uint64_t BuildPack(const fs::path& file) {
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  archive_write_open_filename(a, file.c_str());
  AddEntry(a, "manifest.json",
           R"({"format_version": 2, "header": {"name": "Benchmark Pack", "uuid": "6a1b0c52-7d1e-4f3a-9b2c-5e8d7f6a4b3c",
               "version": [1, 0, 0], "min_engine_version": [1, 20, 0]},
               "modules": [{"type": "resources", "uuid": "7b2c1d63-8e2f-4a4b-8c3d-6f9e8a7b5c4d", "version": [1, 0, 0]}]})");
  std::mt19937_64 random(42);
  std::uint64_t total = 0;
  std::string data(kRandomSize, '\0');
  for (std::size_t i = 0; i < kRandomFiles; ++i) {
    for (std::size_t k = 0; k + 8 <= data.size(); k += 8) {
      std::uint64_t v = random();
      std::memcpy(&data[k], &v, 8);
    }
    AddEntry(a, "textures/blocks/picture_" + std::to_string(i) + ".png", data);
    total += data.size();
  }
  for (std::size_t i = 0; i < kTextFiles; ++i) {
    std::string text;
    text.reserve(kTextSize + 128);
    while (text.size() < kTextSize)
      text += "{\"minecraft:entity\": {\"description\": {\"identifier\": \"bench:mob_" + std::to_string(random() % 1000) +
              "\"}, \"components\": {\"minecraft:health\": {\"value\": " + std::to_string(random() % 40) + "}}}}\n";
    AddEntry(a, "entities/mob_" + std::to_string(i) + ".json", text);
    total += text.size();
  }
  archive_write_close(a);
  archive_write_free(a);
  return total;
}

struct Run {
  double seconds;
  long maxRssKiB;
};

Run RunBsdtar(const fs::path& archive, const fs::path& into) {
  fs::remove_all(into);
  fs::create_directories(into);
  std::vector<std::string> args = {"bsdtar", "-xf", archive.string(), "-C", into.string()};
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "bsdtar", nullptr, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start bsdtar (package libarchive-tools)\n");
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bsdtar failed\n");
    std::exit(1);
  }
  return {seconds, usage.ru_maxrss};
}

Run RunImport(const fs::path& archive, const fs::path& game) {
  fs::remove_all(game);
  fs::create_directories(game);
  Engine::GamePluginSettings settings;
  settings.gameDir = game;
  auto start = Clock::now();
  Engine::ImportResult result = Engine::ImportFile(archive, "", settings);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!result.ok) {
    std::fprintf(stderr, "import failed: %s\n", result.message.c_str());
    std::exit(1);
  }
  return {seconds, MaxRssKiB()};
}

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  fs::path base = argc > 1 ? fs::path(argv[1]) : fs::path(tmp && *tmp ? tmp : "/tmp");
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  fs::path work = base / ("qf-bench-import-" + std::to_string(getpid()));
  fs::create_directories(work);
  const fs::path archive = work / "Benchmark.mcpack";

  std::uint64_t unpacked = BuildPack(archive);
  std::printf("pack: %.1f MiB in %zu files, archive %.1f MiB\n", MiB(static_cast<double>(unpacked)),
              kRandomFiles + kTextFiles + 1, MiB(static_cast<double>(fs::file_size(archive))));
  {
    std::ifstream warm(archive, std::ios::binary);  // both sides read from the page cache
    std::vector<char> buffer(1 << 20);
    while (warm.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {}
  }

  const long baseline = MaxRssKiB();
  Run bestImport{1e9, 0}, bestTar{1e9, 0};
  for (int i = 0; i < runs; ++i) {
    Run imp = RunImport(archive, work / "com.mojang");
    Run tar = RunBsdtar(archive, work / "bsdtar");
    if (imp.seconds < bestImport.seconds) bestImport.seconds = imp.seconds;
    if (tar.seconds < bestTar.seconds) bestTar.seconds = tar.seconds;
    bestImport.maxRssKiB = std::max(bestImport.maxRssKiB, imp.maxRssKiB);
    bestTar.maxRssKiB = std::max(bestTar.maxRssKiB, tar.maxRssKiB);
  }
  fs::remove_all(work);

  std::printf("import      %.3f s  (best of %d)  peak RSS %.1f MiB, %.1f MiB above the baseline of %.1f MiB\n",
              bestImport.seconds, runs, bestImport.maxRssKiB / 1024.0, (bestImport.maxRssKiB - baseline) / 1024.0,
              baseline / 1024.0);
  std::printf("bsdtar -xf  %.3f s  (best of %d)  peak RSS %.1f MiB\n", bestTar.seconds, runs, bestTar.maxRssKiB / 1024.0);
  std::printf("ratio import / bsdtar: time %.2f\n", bestImport.seconds / bestTar.seconds);
  return 0;
}
