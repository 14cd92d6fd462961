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

#include "platform/gameplugin/GameFolderCommit.h"
#include "platform/gameplugin/GameFolderLock.h"
#include "platform/gameplugin/ImportFailure.h"
#include "platform/gameplugin/ImportPlan.h"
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
  if (!item.broughtBy.empty()) return fmt::format("{} {} comes with \"{}\"", name, item.version, item.broughtBy);
  if (!item.keptVersion.empty())
    return fmt::format("{} {} {} in place of {}", dryRun ? "Would keep" : "Kept", name, item.keptVersion, item.version);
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

// One file of the import, opened and checked for what it is.
struct Input {
  UniqueFd fd;
  struct stat st {};
  bool folder = false;
  std::optional<FileType> type;
  std::string stem;
};

Input OpenChecked(const fs::path& input, const GamePluginSettings& settings) {
  Input in;
  in.type = TypeOf(Extension(input));
  in.fd = OpenInput(input, in.st);
  in.folder = S_ISDIR(in.st.st_mode);
  if (!in.folder && !in.type)
    throw ImportFailure("This kind of file cannot be imported: use a " + KnownExtensions() +
                        " file, or a pack folder");
  if (!in.folder && in.st.st_size == 0) throw ImportFailure("The file is empty");
  if (in.folder && Overlaps(input, settings.gameDir))
    throw ImportFailure("The folder " + input.string() +
                        " is inside the game's data folder or holds it; copy it elsewhere to import it");
  in.stem = in.folder ? FolderName(input) : input.stem().string();
  return in;
}

// The limits for one file: its own ratio, the shared absolute total.
void SetLimits(ExtractBudget& budget, const Input& in, const GamePluginSettings& settings,
               const std::string& nameEncoding) {
  const ImportLimits& limits = settings.limits;
  const fs::path& gameDir = settings.gameDir;
  budget.maxEntries = limits.maxEntries;
  // A folder is not compressed: only the total applies.
  const auto size = in.folder ? limits.maxTotalBytes : static_cast<std::uint64_t>(in.st.st_size);
  const std::uint64_t byRatio =
      size > UINT64_MAX / std::max<std::uint64_t>(limits.maxRatio, 1) ? UINT64_MAX : size * limits.maxRatio;
  const std::uint64_t ratioCap = in.folder ? limits.maxTotalBytes : std::max(byRatio, limits.ratioFloorBytes);
  budget.maxBytes = std::min(ratioCap, limits.maxTotalBytes);
  budget.overBytesMessage =
      ratioCap < limits.maxTotalBytes
          ? fmt::format("The file unpacks to far more data than its size (over {} times as much), "
                        "so it is not imported",
                        limits.maxRatio)
          : "The file is too large to import: it unpacks to more than " + FormatBytes(limits.maxTotalBytes);
  budget.nameEncoding = nameEncoding;
  // Staging is on the game's disk; a check predicts the same limit.
  if (struct statvfs disk {}; ::statvfs(gameDir.c_str(), &disk) == 0)
    budget.freeBytes = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
}

// The failure an exception out of one file's stage stands for.
ImportFailure FailureOf(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const ImportFailure& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return ImportFailure("The file could not be imported: there is not enough memory");
  } catch (const std::exception& ex) {
    return ImportFailure(std::string("The file could not be imported: ") + ex.what());
  }
}

// Most imports of a pack that is in place already (the app's install button, pressed again)
// need nothing unpacked: the archives' directories and their manifests tell. Only an answer of
// "nothing to do" for every file is taken, unless `takeAnyAnswer` (a dry run that asks only
// what is installed); anything else, a doubt included, goes the whole way.
bool DecidedFromManifests(std::vector<PlannedFile>& files, std::vector<Input>& inputs, const GamePluginSettings& settings,
                 const std::string& nameEncoding, bool takeAnyAnswer) {
  // What peeking may hold in memory: manifests, names, the archives an add-on holds.
  constexpr std::uint64_t kPeekBytes = 64u << 20;
  std::vector<PlannedFile> quick(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    quick[i].shown = files[i].shown;
    quick[i].failure = files[i].failure;
    if (files[i].failure) continue;
    if (inputs[i].folder) return false;
    ExtractBudget budget;
    SetLimits(budget, inputs[i], settings, nameEncoding);
    budget.maxBytes = std::min(budget.maxBytes, kPeekBytes);
    try {
      quick[i].items = PeekItems(inputs[i].fd.Get(), *inputs[i].type, inputs[i].stem, budget);
      quick[i].warnings = budget.notices;
    } catch (...) {
      return false;
    }
  }
  PlanSet(quick, settings);
  for (std::size_t i = 0; i < files.size() && !takeAnyAnswer; ++i) {
    if (files[i].failure) continue;
    if (!quick[i].failure || !(quick[i].failure->AlreadyInstalled() || quick[i].failure->NewerInstalled())) return false;
  }
  files = std::move(quick);
  return true;
}

// How the log names the change, should a later command have to complete it.
std::string ChangeName(const std::vector<PlannedFile>& files) {
  std::string names;
  for (const PlannedFile& f : files)
    if (!f.failure) names += (names.empty() ? "" : ", ") + f.shown;
  return "import of " + names;
}

std::vector<ImportResult> RunSet(const std::vector<fs::path>& paths, const GamePluginSettings& settings,
                                 const ImportOptions& options) {
  const std::size_t n = paths.size();
  std::vector<ImportResult> results(n);
  for (ImportResult& r : results) r.dryRun = options.dryRun;
  std::vector<PlannedFile> files(n);
  std::vector<Input> inputs(n);
  std::error_code ec;
  const bool gameThere = fs::is_directory(settings.gameDir, ec);
  for (std::size_t i = 0; i < n; ++i) {
    files[i].shown = paths[i].filename().string();
    try {
      inputs[i] = OpenChecked(paths[i], settings);
      if (inputs[i].folder) files[i].shown = inputs[i].stem;
      if (!gameThere)
        throw ImportFailure("The game's data folder was not found (" + settings.gameDir.string() +
                            "); is the game installed?");
    } catch (...) {
      files[i].failure = FailureOf(std::current_exception());
    }
  }
  const bool anyToDo = std::any_of(files.begin(), files.end(), [](const PlannedFile& f) { return !f.failure; });

  std::optional<ImportLock> lock;
  if (!options.dryRun && anyToDo) {
    lock.emplace(settings.gameDir, options.waiting);
    RecoverGameFolder(settings.gameDir);
    RemoveStaleTemporaries(settings.gameDir);
  }
  std::optional<Staging> staging;
  std::vector<ImportedItem> placed;
  std::uint64_t written = 0;  // below the staging folder, for the sync
  const bool fromManifests = options.dryRun && options.fromManifests;
  if (anyToDo && DecidedFromManifests(files, inputs, settings, options.nameEncoding, fromManifests)) {
    // Only a dry run gets here with steps to take; it names where they would go.
    std::vector<Step> steps;
    for (PlannedFile& f : files)
      if (!f.failure) steps.insert(steps.end(), f.steps.begin(), f.steps.end());
    if (!steps.empty()) placed = Commit(steps, settings, options.saveName, "", true, ChangeName(files));
  } else if (anyToDo) {
    staging.emplace(options.dryRun ? fs::temp_directory_path() : settings.gameDir);
    for (std::size_t i = 0; i < n; ++i) {
      if (files[i].failure) continue;
      ExtractBudget budget;
      SetLimits(budget, inputs[i], settings, options.nameEncoding);
      if (options.progress)
        budget.progress = [&options, i](std::uint64_t done, std::uint64_t total) { options.progress({done, total, i}); };
      if (options.dryRun) {
        // Every byte is still inflated and checked; only what deciding the outcome reads is kept.
        budget.keepContent = [](std::string_view path) {
          const fs::path p(path);
          const std::string leaf = p.filename().string();
          return leaf == "manifest.json" || leaf == "levelname.txt" || leaf == "en_US.lang" ||
                 Extension(p) == ".zip" || TypeOf(Extension(p)).has_value();
        };
      }
      try {
        Unpacker unpacker(*staging, budget, inputs[i].stem);
        files[i].items = inputs[i].folder ? unpacker.UnpackFolder(inputs[i].fd.Get())
                                          : unpacker.Unpack(inputs[i].fd.Get(), *inputs[i].type);
      } catch (...) {
        files[i].failure = FailureOf(std::current_exception());
      }
      files[i].warnings = budget.notices;
      written += budget.bytes.load();
    }
    PlanSet(files, settings);

    std::vector<Step> steps;
    for (PlannedFile& f : files)
      if (!f.failure) steps.insert(steps.end(), f.steps.begin(), f.steps.end());
    try {
      // What goes into the game must be on disk before its name is: a power cut after the
      // rename would otherwise leave a pack of empty files.
      const bool writes = !options.dryRun && std::any_of(steps.begin(), steps.end(),
                                                          [](const Step& s) { return s.action != Action::Skip; });
      if (writes) SyncStaged(*staging, written);
      AcrossStagings across;
      if (writes) BringAcross(steps, settings.gameDir, *staging, across);
      placed = Commit(steps, settings, options.saveName, "", options.dryRun, ChangeName(files));
    } catch (...) {
      const ImportFailure failure = FailureOf(std::current_exception());
      for (PlannedFile& f : files)
        if (!f.failure) f.failure = failure;
      placed.clear();
    }
  }

  std::size_t next = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ImportResult& r = results[i];
    r.warnings = std::move(files[i].warnings);
    if (files[i].failure) {
      r.message = files[i].failure->what();
      r.alreadyInstalled = files[i].failure->AlreadyInstalled();
      r.newerInstalled = files[i].failure->NewerInstalled();
      continue;
    }
    for (const Step& step : files[i].steps) {
      ImportedItem item = std::move(placed.at(next++));
      item.broughtBy = step.broughtBy;
      if (step.keptNewer) item.keptVersion = step.existingVersion;
      r.message += (r.message.empty() ? "" : "; ") + Describe(item, settings.gameDir, options.dryRun);
      r.items.push_back(std::move(item));
    }
    r.ok = true;
  }
  return results;
}

}  // namespace

// [entry points] --------------------------------------------------------------------------------

ImportResult Import(const fs::path& input, const GamePluginSettings& settings, const ImportOptions& options) {
  return ImportSet({input}, settings, options).front();
}

std::vector<ImportResult> ImportSet(const std::vector<fs::path>& inputs, const GamePluginSettings& settings,
                                    const ImportOptions& options) {
  try {
    return RunSet(inputs, settings, options);
  } catch (...) {
    // The lock or the staging folder could not be had: no file goes in.
    const ImportFailure failure = FailureOf(std::current_exception());
    std::vector<ImportResult> results(inputs.size());
    for (ImportResult& r : results) {
      r.dryRun = options.dryRun;
      r.message = failure.what();
    }
    return results;
  }
}

ImportResult ImportFile(const fs::path& file, const std::string& saveName, const GamePluginSettings& settings,
                        const std::function<void(std::uint64_t)>& progress) {
  ImportOptions options;
  options.saveName = saveName;
  if (progress) options.progress = [&progress](const ImportProgress& p) { progress(p.bytesDone); };
  return Import(file, settings, options);
}

}  // namespace Engine
