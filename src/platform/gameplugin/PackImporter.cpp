// Sections: [input] [running the stages] [entry points]
// The stages themselves are units of their own: ImportRoots, ImportPlan, ImportStaging, PackCommit.
#include "platform/gameplugin/PackImporter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "platform/gameplugin/GameFolderLock.h"
#include "platform/gameplugin/ImportFailure.h"
#include "platform/gameplugin/ImportRoots.h"
#include "platform/gameplugin/ImportStaging.h"
#include "platform/gameplugin/PackCommit.h"
#include "platform/gameplugin/UniqueFd.h"
#include "platform/gameplugin/ZipExtractor.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;
using namespace Importer;

// [input] -------------------------------------------------------------------------------------

std::string FormatBytes(std::uint64_t bytes) {
  if (bytes >= (1ull << 30) && bytes % (1ull << 30) == 0) return fmt::format("{} GiB", bytes >> 30);
  if (bytes >= (1ull << 20)) return fmt::format("{} MiB", bytes >> 20);
  return fmt::format("{} bytes", bytes);
}

// Imports into one game folder run one at a time, and queue behind removals and world edits.
class ImportLock {
 public:
  ImportLock(const fs::path& gameDir, const std::function<void()>& waiting) : lock_(gameDir, waiting) {
    if (lock_.Error() != 0) CannotWrite("its lock", lock_.Error());
  }

 private:
  GameFolderLock lock_;
};

std::string Describe(const ImportedItem& item, const fs::path& gameDir, bool dryRun) {
  std::string where = item.path.lexically_relative(gameDir).string();
  std::string name = "\"" + item.name + "\"";
  if (item.alreadyInstalled) return name + " " + item.version + " was already installed";
  const char* installed = dryRun ? "Would install" : "Installed";
  if (item.kind == PackKind::World) return fmt::format("{} the world {} in {}", installed, name, where);
  if (!item.replacedVersion.empty())
    return fmt::format("{} {} from {} to {} ({}) in {}", dryRun ? "Would update" : "Updated", name,
                       item.replacedVersion, item.version, KindWords(item.kind), where);
  return fmt::format("{} {} {} ({}) in {}", installed, name, item.version, KindWords(item.kind), where);
}

// Whether one folder is the other or lies inside it. Copying such a folder would also copy the
// import's own staging folder.
bool Overlaps(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const fs::path x = fs::canonical(a, ec), y = fs::canonical(b, ec);
  if (ec) return false;
  auto within = [](const fs::path& inner, const fs::path& outer) {
    auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end();
  };
  return within(x, y) || within(y, x);
}

// Opens what the user named without blocking on a FIFO or a device, and says what it is.
UniqueFd OpenInput(const fs::path& input, struct stat& st) {
  UniqueFd fd(::open(input.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.Get() < 0) {
    if (errno == ENOENT) throw ImportFailure("The file was not found: " + input.string());
    throw ImportFailure("The file could not be read: " + std::string(std::strerror(errno)));
  }
  if (::fstat(fd.Get(), &st) != 0)
    throw ImportFailure("The file could not be read: " + std::string(std::strerror(errno)));
  if (S_ISDIR(st.st_mode)) return fd;
  if (!S_ISREG(st.st_mode)) {
    const char* what = S_ISFIFO(st.st_mode) ? "a named pipe" : S_ISSOCK(st.st_mode) ? "a socket" : "a device";
    throw ImportFailure(fmt::format("This is not a file that can be imported ({} is {}, not a file)",
                                    input.string(), what));
  }
  int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// The folder's own name however it was spelt: "Pack/" (as shells complete it), "Pack/.", ".".
std::string FolderName(const fs::path& folder) {
  std::error_code ec;
  fs::path p = fs::absolute(folder, ec);
  if (ec) p = folder;
  p = p.lexically_normal();
  if (!p.has_filename()) p = p.parent_path();
  return p.filename().string();
}

// [running the stages] -----------------------------------------------------------------------

ImportResult Run(const fs::path& input, const GamePluginSettings& settings, const ImportOptions& options) {
  struct stat st {};
  std::optional<FileType> type = TypeOf(Extension(input));
  UniqueFd fd = OpenInput(input, st);
  const bool folder = S_ISDIR(st.st_mode);
  if (!folder && !type)
    throw ImportFailure("This kind of file cannot be imported: use a " + KnownExtensions() +
                        " file, or a pack folder");
  if (!folder && st.st_size == 0) throw ImportFailure("The file is empty");
  std::error_code ec;
  if (!fs::is_directory(settings.gameDir, ec))
    throw ImportFailure("The game's data folder was not found (" + settings.gameDir.string() +
                        "); is the game installed?");

  if (folder && Overlaps(input, settings.gameDir))
    throw ImportFailure("The folder " + input.string() +
                        " is inside the game's data folder or holds it; copy it elsewhere to import it");

  const ImportLimits& limits = settings.limits;
  ExtractBudget budget;
  budget.maxEntries = limits.maxEntries;
  // A folder is not compressed: only the total applies.
  const auto size = folder ? limits.maxTotalBytes : static_cast<std::uint64_t>(st.st_size);
  const std::uint64_t byRatio =
      size > UINT64_MAX / std::max<std::uint64_t>(limits.maxRatio, 1) ? UINT64_MAX : size * limits.maxRatio;
  const std::uint64_t ratioCap = folder ? limits.maxTotalBytes : std::max(byRatio, limits.ratioFloorBytes);
  budget.maxBytes = std::min(ratioCap, limits.maxTotalBytes);
  budget.overBytesMessage =
      ratioCap < limits.maxTotalBytes
          ? fmt::format("The file unpacks to far more data than its size (over {} times as much), "
                        "so it is not imported",
                        limits.maxRatio)
          : "The file is too large to import: it unpacks to more than " + FormatBytes(limits.maxTotalBytes);
  budget.nameEncoding = options.nameEncoding;
  // Staging is on the game's disk; a check predicts the same limit.
  if (struct statvfs disk {}; ::statvfs(settings.gameDir.c_str(), &disk) == 0)
    budget.freeBytes = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
  if (options.progress)
    budget.progress = [&options](std::uint64_t done, std::uint64_t total) { options.progress({done, total}); };

  if (options.dryRun) {
    // Every byte is still inflated and checked; only what deciding the outcome reads is kept.
    budget.keepContent = [](std::string_view path) {
      const fs::path p(path);
      const std::string leaf = p.filename().string();
      return leaf == "manifest.json" || leaf == "levelname.txt" || leaf == "en_US.lang" ||
             Extension(p) == ".zip" || TypeOf(Extension(p)).has_value();
    };
  }
  const std::string stem = folder ? FolderName(input) : input.stem().string();
  std::optional<ImportLock> lock;
  if (!options.dryRun) {
    lock.emplace(settings.gameDir, options.waiting);
    RemoveStaleTemporaries(settings.gameDir);
  }
  Staging staging(options.dryRun ? fs::temp_directory_path() : settings.gameDir);
  Unpacker unpacker(staging, budget, stem);
  ImportResult result;
  result.dryRun = options.dryRun;
  std::vector<StagedItem> staged = folder ? unpacker.UnpackFolder(fd.Get()) : unpacker.Unpack(fd.Get(), *type);
  result.warnings = budget.notices;
  std::vector<Step> steps = Plan(std::move(staged), settings, result.warnings);
  // What goes into the game must be on disk before its name is: a power cut after the rename
  // would otherwise leave a pack of empty files.
  if (!options.dryRun) SyncStaged(staging);
  AcrossStagings across;
  if (!options.dryRun) BringAcross(steps, settings.gameDir, staging, across);

  result.items = Commit(steps, settings, options.saveName, stem, options.dryRun);
  if (!options.dryRun) SyncFolders(settings.gameDir, result.items);
  result.ok = true;
  for (const ImportedItem& item : result.items)
    result.message += (result.message.empty() ? "" : "; ") + Describe(item, settings.gameDir, options.dryRun);
  return result;
}

}  // namespace

// [entry points] --------------------------------------------------------------------------------

ImportResult Import(const fs::path& input, const GamePluginSettings& settings, const ImportOptions& options) {
  ImportResult result;
  result.dryRun = options.dryRun;
  try {
    return Run(input, settings, options);
  } catch (const ImportFailure& failure) {
    result.message = failure.what();
    result.alreadyInstalled = failure.AlreadyInstalled();
    result.newerInstalled = failure.NewerInstalled();
  } catch (const std::bad_alloc&) {
    result.message = "The file could not be imported: there is not enough memory";
  } catch (const std::exception& e) {
    result.message = std::string("The file could not be imported: ") + e.what();
  }
  return result;
}

ImportResult ImportFile(const fs::path& file, const std::string& saveName, const GamePluginSettings& settings,
                        const std::function<void(std::uint64_t)>& progress) {
  ImportOptions options;
  options.saveName = saveName;
  if (progress) options.progress = [&progress](const ImportProgress& p) { progress(p.bytesDone); };
  return Import(file, settings, options);
}

}  // namespace Engine
