/*
 * Turns the planned steps into one change of the game's folder and gives back an item for each.
 * The loop hands moves and exchanges to a single GameFolderCommit, picking fresh names as it goes,
 * and change.Commit() is called once, after the last step. A dry run takes the same path through
 * names and results but hands over nothing and returns before that call. Items keep the order of
 * the steps, which the importer relies on to pair the two up again.
 */
#include "platform/gameplugin/PackCommit.h"

#include <sys/stat.h>

#include <cerrno>
#include <set>

#include <fmt/format.h>

#include "platform/gameplugin/GameFolderCommit.h"
#include "platform/gameplugin/ImportFailure.h"

namespace Engine::Importer {
namespace {

namespace fs = std::filesystem;

// A new folder in kindDir named base, "base (2)", ...: free now, and not taken by another pack
// of this import.
fs::path FreshName(const fs::path& kindDir, const std::string& base, std::set<fs::path>& taken) {
  for (int n = 1; n <= 1000; ++n) {
    fs::path to = kindDir / (n == 1 ? base : fmt::format("{} ({})", base, n));
    std::error_code ec;
    // A name given out earlier in this import may not be on disk yet, hence the set. With "Foo" in
    // the folder and "Foo (2)" in the set, n reaches 3 and "Foo (3)" is returned. symlink_status
    // does not follow links, so a dangling link also counts as taken.
    if (!taken.count(to) && !fs::exists(fs::symlink_status(to, ec))) {
      taken.insert(to);
      return to;
    }
  }
  throw ImportFailure("The game's folder " + kindDir.filename().string() +
                      " already holds too many packs named \"" + base + "\"");
}

// The staging folder (".quillfen-import-...") a staged pack lies in: a replaced pack goes there
// where names cannot be exchanged, on the same file system.
fs::path StagingOf(const fs::path& staged) {
  for (fs::path p = staged; p.has_relative_path() && p != p.parent_path(); p = p.parent_path())
    if (p.filename().string().starts_with(kStagingPrefix)) return p;
  return staged.parent_path();
}

}  // namespace

std::vector<ImportedItem> Commit(std::vector<Step>& steps, const GamePluginSettings& settings,
                                 const std::string& saveName, const std::string& fileStem, bool dryRun,
                                 const std::string& what) {
  GameFolderCommit change(settings.gameDir, what);
  std::vector<ImportedItem> placed;
  std::set<fs::path> taken;
  int replaced = 0;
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
    } else if (step.action == Action::Replace) {
      out.path = step.existing;
      out.replacedVersion = step.existingVersion;
      // The counter runs over the whole import, so two packs replaced through one staging folder
      // get different names there.
      if (!dryRun)
        change.Replace(step.item.folder, step.existing, StagingOf(step.item.folder) / ("replaced-" + std::to_string(replaced++)));
    } else {
      if (!dryRun && ::mkdir(kindDir.c_str(), 0755) != 0 && errno != EEXIST) CannotWrite(kindDir.filename().string(), errno);
      out.path = FreshName(kindDir, FolderBase(step, saveName, fileStem), taken);
      if (!dryRun) change.MoveIn(step.item.folder, out.path);
    }
    placed.push_back(std::move(out));
  }
  if (dryRun) return placed;
  try {
    change.Commit();
  } catch (const CommitError& e) {
    const fs::path where(e.where);
    CannotWrite(where == settings.gameDir ? std::string("its record of the change") : where.filename().string(), e.error);
  }
  return placed;
}

}  // namespace Engine::Importer
