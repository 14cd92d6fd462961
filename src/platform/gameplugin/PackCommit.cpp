#include "platform/gameplugin/PackCommit.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include <fmt/format.h>

#include "platform/fs/MoveAside.h"
#include "platform/gameplugin/ImportFailure.h"
#include "platform/gameplugin/UniqueFd.h"
#include "platform/host/Log.h"

namespace Engine::Importer {
namespace {

namespace fs = std::filesystem;

bool Unsupported(int err) { return err == EINVAL || err == ENOSYS || err == ENOTSUP; }

// The name MoveInFresh would pick, for a dry run.
fs::path FreshName(const fs::path& kindDir, const std::string& base) {
  for (int n = 1; n <= 1000; ++n) {
    fs::path to = kindDir / (n == 1 ? base : fmt::format("{} ({})", base, n));
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(to, ec))) return to;
  }
  return kindDir / base;
}

// Moves `from` to a new folder in kindDir named base, "base (2)", ...; never over anything.
fs::path MoveInFresh(const fs::path& from, const fs::path& kindDir, const std::string& base) {
  for (int n = 1; n <= 1000; ++n) {
    fs::path to = kindDir / (n == 1 ? base : fmt::format("{} ({})", base, n));
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return to;
    if (errno == EEXIST) continue;
    if (!Unsupported(errno)) CannotWrite(kindDir.filename().string(), errno);
    // Without RENAME_NOREPLACE a rename onto an empty folder would replace it: check first.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) continue;
    if (::rename(from.c_str(), to.c_str()) == 0) return to;
    CannotWrite(kindDir.filename().string(), errno);
  }
  throw ImportFailure("The game's folder " + kindDir.filename().string() +
                      " already holds too many packs named \"" + base + "\"");
}

// Puts `from` where `old` is, in one step when the file system can exchange two names; `from`
// then holds the old pack, which goes with the staging folder. Elsewhere the old pack is moved
// aside first: the hidden folder returned holds it, for Undo, until the caller deletes it.
fs::path SwapIn(const fs::path& from, const fs::path& old, const fs::path& kindDir) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, old.c_str(), RENAME_EXCHANGE) == 0) return {};
  if (!Unsupported(errno)) CannotWrite(kindDir.filename().string(), errno);
  const fs::path aside = Fs::MoveAside(old);
  if (aside.empty()) CannotWrite(kindDir.filename().string(), errno);
  if (::rename(from.c_str(), old.c_str()) != 0) {
    int err = errno;
    if (::rename((aside / "pack").c_str(), old.c_str()) == 0) ::rmdir(aside.c_str());
    CannotWrite(kindDir.filename().string(), err);
  }
  return aside;
}

struct Done {
  fs::path staged;
  fs::path placed;
  bool swapped;
  fs::path aside;  // where a swap without exchange put the old pack
};

void Undo(const std::vector<Done>& done) {
  for (auto it = done.rbegin(); it != done.rend(); ++it) {
    int r = 0;
    if (!it->swapped) {
      r = ::rename(it->placed.c_str(), it->staged.c_str());
    } else if (it->aside.empty()) {
      r = ::renameat2(AT_FDCWD, it->staged.c_str(), AT_FDCWD, it->placed.c_str(), RENAME_EXCHANGE);
    } else {
      r = ::rename(it->placed.c_str(), it->staged.c_str());
      if (r == 0) r = ::rename((it->aside / "pack").c_str(), it->placed.c_str());
      if (r == 0) ::rmdir(it->aside.c_str());
    }
    if (r != 0)
      Log::Error("Could not take back part of a failed import: " + it->placed.string() + ": " +
                 std::strerror(errno));
  }
}

}  // namespace

std::vector<ImportedItem> Commit(std::vector<Step>& steps, const GamePluginSettings& settings,
                                 const std::string& saveName, const std::string& fileStem, bool dryRun) {
  std::vector<Done> done;
  std::vector<ImportedItem> placed;
  try {
    for (Step& step : steps) {
      ImportedItem out;
      out.kind = step.item.kind;
      out.name = step.item.name;
      if (step.item.manifest) {
        out.version = step.item.manifest->version.ToString();
        out.uuid = step.item.manifest->uuid;
      }
      const fs::path kindDir = settings.gameDir / KindFolder(step.item.kind);
      if (step.action == Action::Skip) {
        out.path = step.existing;
        out.alreadyInstalled = true;
      } else if (dryRun) {
        out.path = step.action == Action::Replace ? step.existing
                                                  : FreshName(kindDir, FolderBase(step, saveName, fileStem));
        if (step.action == Action::Replace) out.replacedVersion = step.existingVersion;
      } else {
        if (::mkdir(kindDir.c_str(), 0755) != 0 && errno != EEXIST) CannotWrite(kindDir.filename().string(), errno);
        if (step.action == Action::Replace) {
          fs::path aside = SwapIn(step.item.folder, step.existing, kindDir);
          done.push_back({step.item.folder, step.existing, true, std::move(aside)});
          out.path = step.existing;
          out.replacedVersion = step.existingVersion;
        } else {
          out.path = MoveInFresh(step.item.folder, kindDir, FolderBase(step, saveName, fileStem));
          done.push_back({step.item.folder, out.path, false, {}});
        }
      }
      placed.push_back(std::move(out));
    }
  } catch (...) {
    Undo(done);
    throw;
  }
  for (const Done& d : done) {
    std::error_code ec;
    if (!d.aside.empty()) fs::remove_all(d.aside, ec);  // what is left, the next import removes
  }
  return placed;
}

void SyncFolders(const fs::path& gameDir, const std::vector<ImportedItem>& items) {
  std::set<fs::path> folders;
  for (const ImportedItem& item : items)
    if (!item.alreadyInstalled) folders.insert(gameDir / KindFolder(item.kind));
  for (const fs::path& folder : folders) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0 || ::fsync(fd.Get()) != 0)
      Log::Warning("Could not sync " + folder.string() + ": " + std::strerror(errno));
  }
}

}  // namespace Engine::Importer
