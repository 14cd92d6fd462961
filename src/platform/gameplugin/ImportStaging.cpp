#include "platform/gameplugin/ImportStaging.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/fs/MoveAside.h"
#include "platform/gameplugin/StagedSync.h"
#include "platform/gameplugin/ZipExtractor.h"
#include "platform/host/Log.h"

namespace Engine::Importer {
namespace {

namespace fs = std::filesystem;

// A bind mount of a folder refuses renames across it like another file system does, though
// it has the same device number: the mount is compared too, where the kernel tells it.
bool SameMount(const struct statx& a, const struct statx& b) {
  if (a.stx_dev_major != b.stx_dev_major || a.stx_dev_minor != b.stx_dev_minor) return false;
  if ((a.stx_mask & STATX_MNT_ID) && (b.stx_mask & STATX_MNT_ID)) return a.stx_mnt_id == b.stx_mnt_id;
  return true;
}

}  // namespace

Staging::Staging(const fs::path& parent) {
  std::string name = (parent / (std::string(kStagingPrefix) + "XXXXXX")).string();
  if (!::mkdtemp(name.data())) CannotWrite("a temporary folder", errno);
  path_ = name;
  fd_ = UniqueFd(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd_.Get() < 0) {
    int err = errno;
    std::error_code ec;
    fs::remove_all(path_, ec);
    CannotWrite("a temporary folder", err);
  }
}

Staging::~Staging() {
  fd_.Reset();
  if (int err = Fs::RemoveTree(path_); err != 0)
    Log::Warning("Could not remove the temporary folder " + path_.string() + ": " + std::strerror(err));
}

fs::path Staging::NewFolder(UniqueFd& fd) {
  std::string name = "u" + std::to_string(next_++);
  if (::mkdirat(fd_.Get(), name.c_str(), 0755) != 0) CannotWrite("a temporary folder", errno);
  fd = UniqueFd(::openat(fd_.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.Get() < 0) CannotWrite("a temporary folder", errno);
  return path_ / name;
}

bool IsOurTemporary(const std::string& name) {
  return name.starts_with(kStagingPrefix) || name.starts_with(Fs::kAsidePrefix);
}

void RemoveStaleTemporaries(const fs::path& gameDir) {
  std::vector<fs::path> folders = {gameDir};
  for (const PackKindInfo& info : PackKinds()) folders.push_back(gameDir / info.folder);
  for (const fs::path& folder : folders) {
    // Names only: a kind folder may hold thousands of packs, and every change passes here.
    std::vector<fs::path> leftovers;
    if (DIR* dir = ::opendir(folder.c_str())) {
      while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] == '.' && IsOurTemporary(entry->d_name)) leftovers.push_back(folder / entry->d_name);
      ::closedir(dir);
    }
    for (const fs::path& leftover : leftovers) {
      if (Fs::RemoveTree(leftover) != 0)
        Log::Warning("Could not remove what an interrupted import left: " + leftover.string());
      else
        Log::Info("Removed what an interrupted import left: " + leftover.string());
    }
  }
}

// A kind folder may be a link to another file system (worlds kept on a larger disk) or a bind
// mount, which no rename from the staging folder reaches: what goes there is first copied into a
// staging folder of its own inside it, and synced, before anything is moved into place.
void BringAcross(std::vector<Step>& steps, const fs::path& gameDir, const Staging& staging, AcrossStagings& across) {
  struct statx home {};
  if (::statx(staging.Fd(), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_MNT_ID, &home) != 0)
    CannotWrite("a temporary folder", errno);
  for (Step& step : steps) {
    if (step.action == Action::Skip) continue;
    const fs::path kindDir = gameDir / KindFolder(step.item.kind);
    struct statx there {};
    if (::statx(AT_FDCWD, kindDir.c_str(), 0, STATX_BASIC_STATS | STATX_MNT_ID, &there) != 0 ||
        SameMount(home, there))
      continue;
    std::unique_ptr<Staging>& target = across[kindDir];
    if (!target) target = std::make_unique<Staging>(kindDir);
    UniqueFd from(::open(step.item.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (from.Get() < 0) CannotWrite("a temporary folder", errno);
    UniqueFd to;
    fs::path copy = target->NewFolder(to);
    ExtractBudget checked;  // its content passed the limits already
    checked.maxEntries = checked.maxBytes = UINT64_MAX;
    CopyFolder(from.Get(), to.Get(), checked);
    step.item.folder = std::move(copy);
  }
  for (const auto& [kindDir, target] : across)
    if (int err = SyncTree(target->Fd()); err != 0) CannotWrite(kindDir.filename().string(), err);
}

// A power cut after the rename would otherwise leave a pack of empty files.
void SyncStaged(const Staging& staging, std::uint64_t written) {
  if (int err = SyncTree(staging.Fd(), written); err != 0) CannotWrite("a temporary folder", err);
}

}  // namespace Engine::Importer
