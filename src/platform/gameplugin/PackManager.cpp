#include "platform/gameplugin/PackManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include <fmt/format.h>

#include "platform/fs/AtomicFile.h"
#include "platform/fs/MoveAside.h"
#include "platform/gameplugin/GameFolderCommit.h"
#include "platform/gameplugin/GameFolderLock.h"
#include "platform/gameplugin/ImportStaging.h"
#include "platform/gameplugin/InstalledPacks.h"
#include "platform/gameplugin/PackNames.h"
#include "platform/gameplugin/UniqueFd.h"
#include "platform/gameplugin/WorldPacks.h"
#include "platform/host/Log.h"
#include "platform/text/Ascii.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxSmallFile = 16u << 20;

std::string Quote(const InstalledEntry& e) { return "\"" + e.name + "\""; }

std::string Where(const InstalledEntry& e, const fs::path& gameDir) { return e.folder.lexically_relative(gameDir).string(); }

// A small file read without blocking on a FIFO and without following it past its size.
bool ReadSmallFile(const fs::path& file, std::string& text, std::string& error) {
  Fs::ReadResult read = Fs::ReadRegularFile(file.string(), kMaxSmallFile);
  if (read.status != Fs::ReadStatus::Ok) {
    error = read.status == Fs::ReadStatus::Missing ? "it does not exist" : read.reason;
    return false;
  }
  text = std::move(read.bytes);
  return true;
}

// Every change to the game's folder waits for an import or another change running there, and
// then first completes or undoes what a killed one left.
class ChangeLock {
 public:
  ChangeLock(const fs::path& gameDir, const std::function<void()>& waiting) : lock_(gameDir, waiting) {
    if (lock_.Error() != 0)
      throw PackManagerError("Cannot lock the game's folder " + gameDir.string() + ": " +
                             Fs::ErrnoText(lock_.Error()));
    RecoverGameFolder(gameDir);
    Importer::RemoveStaleTemporaries(gameDir);
  }

 private:
  GameFolderLock lock_;
};

}  // namespace

namespace {

bool IsPack(const InstalledEntry& e) { return e.kind != PackKind::World; }
bool IsSameList(const InstalledEntry& a, const InstalledEntry& b) {
  return (a.kind == PackKind::Behavior) == (b.kind == PackKind::Behavior);
}
bool IsWorldPack(const InstalledEntry& e) { return e.kind == PackKind::Behavior || e.kind == PackKind::Resource; }
bool IsWorld(const InstalledEntry& e) { return e.kind == PackKind::World; }

// The one entry of each kind a query names, of the kinds `wanted` takes when it names any (a map
// and its add-on often share a name); else what it names of another kind, for the caller to
// refuse by name. Several of one kind is ambiguous.
std::vector<const InstalledEntry*> Resolve(const std::vector<InstalledEntry>& all, const std::string& query,
                                           bool (*wanted)(const InstalledEntry&)) {
  std::vector<const InstalledEntry*> found = MatchInstalled(all, query, wanted);
  if (found.empty()) found = MatchInstalled(all, query);
  if (found.empty())
    throw PackManagerError("Nothing installed is named \"" + query + "\" (see \"quillfen list\")");
  std::map<PackKind, const InstalledEntry*> byKind;
  for (const InstalledEntry* e : found) {
    auto [it, fresh] = byKind.emplace(e->kind, e);
    if (!fresh)
      // Two copies of one pack share their uuid too.
      throw PackManagerError(fmt::format("\"{}\" names more than one {}: {} and {}; give its {} instead", query,
                                         KindWords(e->kind), it->second->folder.filename().string(),
                                         e->folder.filename().string(),
                                         e->uuid == Ascii::Lower(query)        ? "folder"
                                         : it->second->folder.filename() == query ||
                                                 e->folder.filename() == query
                                             ? "folder with its kind's folder (as list shows it)"
                                             : "uuid or folder"));
  }
  return found;
}

}  // namespace

WorldPacksOn ReadWorldPacksOn(const fs::path& worldDir) {
  WorldPacksOn on;
  for (bool behavior : {true, false}) {
    const fs::path file = WorldPackListPath(worldDir, behavior);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) continue;
    std::string text, error;
    std::optional<WorldPackList> list;
    if (ReadSmallFile(file, text, error)) list = WorldPackList::Parse(text, error);
    if (!list) {
      if (on.error.empty()) on.error = file.filename().string() + " cannot be read (" + error + ")";
      continue;
    }
    (behavior ? on.behavior : on.resource) = list->Uuids();
  }
  return on;
}

bool WorldPacksOn::Has(const std::string& uuid) const {
  return std::find(behavior.begin(), behavior.end(), uuid) != behavior.end() ||
         std::find(resource.begin(), resource.end(), uuid) != resource.end();
}

std::vector<std::string> RemovePacks(const fs::path& gameDir, const std::vector<std::string>& queries, bool force,
                                     const std::function<void()>& waiting, const InventoryOptions& how) {
  ChangeLock lock(gameDir, waiting);
  const std::vector<InstalledEntry> all = ListInstalled(gameDir, how);
  std::vector<const InstalledEntry*> doomed;
  for (const std::string& q : queries) {
    for (const InstalledEntry* e : Resolve(all, q, IsPack)) {
      if (e->kind == PackKind::World)
        throw PackManagerError("\"" + e->name + "\" is a world; worlds hold a player's progress and are not removed here");
      if (std::find(doomed.begin(), doomed.end(), e) == doomed.end()) doomed.push_back(e);
    }
  }
  auto isDoomed = [&](const InstalledEntry& e) { return std::find(doomed.begin(), doomed.end(), &e) != doomed.end(); };
  // What others still find by uuid after the removal: a second copy of a pack serves them too
  // (packs that need it find it in any folder; a world's list, in the folder of its kind).
  auto staysInstalled = [&](const InstalledEntry& gone, bool sameList) {
    return std::any_of(all.begin(), all.end(), [&](const InstalledEntry& other) {
      return !isDoomed(other) && !other.IsWorld() && other.uuid == gone.uuid && (!sameList || IsSameList(other, gone));
    });
  };

  // The worlds that name each removed pack: refused without --force, said with it.
  std::vector<std::string> stillNamed;
  std::vector<std::pair<const InstalledEntry*, std::vector<const InstalledEntry*>>> onInWorlds;
  std::vector<std::pair<const InstalledEntry*, WorldPacksOn>> worldLists;  // read once, when first needed
  for (const InstalledEntry* e : doomed) {
    if (e->uuid.empty()) continue;
    if (!force && !staysInstalled(*e, false))
      for (const InstalledEntry& other : all)
        if (!isDoomed(other) && !other.Damaged() &&
            std::find(other.dependencies.begin(), other.dependencies.end(), e->uuid) != other.dependencies.end())
          throw PackManagerError(fmt::format("{} is needed by {} ({}); remove that too, or give --force", Quote(*e),
                                             Quote(other), Where(other, gameDir)));
    if ((e->kind != PackKind::Behavior && e->kind != PackKind::Resource) || staysInstalled(*e, true)) continue;
    if (worldLists.empty())
      for (const InstalledEntry& w : all)
        if (w.IsWorld()) worldLists.emplace_back(&w, ReadWorldPacksOn(w.folder));
    std::vector<const InstalledEntry*> worlds;
    for (const auto& [w, on] : worldLists) {
      const auto& list = e->kind == PackKind::Behavior ? on.behavior : on.resource;
      if (std::find(list.begin(), list.end(), e->uuid) != list.end()) worlds.push_back(w);
    }
    if (!worlds.empty()) onInWorlds.emplace_back(e, std::move(worlds));
  }
  for (const auto& [e, worlds] : onInWorlds) {
    std::string names;
    for (std::size_t i = 0; i < worlds.size(); ++i) {
      // A world imported twice has one name in two folders: then the folders tell them apart.
      const bool shared = std::count_if(worlds.begin(), worlds.end(),
                                        [&](const InstalledEntry* w) { return w->name == worlds[i]->name; }) > 1;
      names += (i == 0 ? "" : i + 1 == worlds.size() ? " and " : ", ") + Quote(*worlds[i]) +
               (shared ? " (" + Where(*worlds[i], gameDir) + ")" : "");
    }
    const char* noun = worlds.size() == 1 ? "world" : "worlds";
    if (!force)
      throw PackManagerError(fmt::format("{} is on in the {} {}; turn it off there first, or give --force", Quote(*e),
                                         noun, names));
    stillNamed.push_back(fmt::format("The {} {} still {} {} on; the game will say it is missing there", noun, names,
                                     worlds.size() == 1 ? "has" : "have", Quote(*e)));
  }

  // All of them go out of sight in one change, or none.
  GameFolderCommit change(gameDir, doomed.size() == 1 ? "removal of " + Quote(*doomed[0])
                                                       : fmt::format("removal of {} packs", doomed.size()));
  std::vector<std::string> lines;
  try {
    for (const InstalledEntry* e : doomed) {
      const fs::path aside = Fs::MakeAsideFolder(e->folder.parent_path());
      if (aside.empty()) throw CommitError(e->folder.parent_path().string(), errno);
      change.Leftover(aside);
      change.MoveOut(e->folder, aside / "pack");
      if (e->Damaged())
        lines.push_back(fmt::format("Removed the damaged pack {} from {}", Quote(*e), Where(*e, gameDir)));
      else
        lines.push_back(
            fmt::format("Removed {} {} ({}) from {}", Quote(*e), e->version, KindWords(e->kind), Where(*e, gameDir)));
    }
    change.Commit();
  } catch (const CommitError& e) {
    // What the failed change made aside is empty, or back in place; the next change clears it.
    throw PackManagerError(fmt::format("Cannot remove {}: {}", doomed.size() == 1 ? Quote(*doomed[0]) : "the packs",
                                       Fs::ErrnoText(e.error)));
  }
  lines.insert(lines.end(), stillNamed.begin(), stillNamed.end());
  return lines;
}

std::vector<std::string> EnablePacks(const fs::path& gameDir, const std::string& world,
                                     const std::vector<std::string>& queries, const std::function<void()>& waiting,
                                     const InventoryOptions& how) {
  ChangeLock lock(gameDir, waiting);
  const std::vector<InstalledEntry> all = ListInstalled(gameDir, how);
  std::vector<const InstalledEntry*> worlds;
  for (const InstalledEntry* e : MatchInstalled(all, world, IsWorld)) worlds.push_back(e);
  if (worlds.empty()) throw PackManagerError("No world is named \"" + world + "\" (see \"quillfen list\")");
  if (worlds.size() > 1)
    throw PackManagerError(fmt::format("\"{}\" names more than one world: {} and {}; give its folder instead", world,
                                       worlds[0]->folder.filename().string(), worlds[1]->folder.filename().string()));
  const fs::path worldDir = worlds[0]->folder;

  // The packs asked for, then what they depend on, each once.
  std::vector<const InstalledEntry*> packs;
  std::set<std::string> seen;
  for (const std::string& q : queries)
    for (const InstalledEntry* e : Resolve(all, q, IsWorldPack)) {
      if (!IsWorldPack(*e))
        throw PackManagerError(fmt::format("{} is a {}; only behaviour and resource packs are turned on in a world",
                                           Quote(*e), KindWords(e->kind)));
      if (e->Damaged())
        throw PackManagerError(fmt::format("{} is damaged ({}); import it again, or remove it", Quote(*e), e->damage));
      if (seen.insert(e->uuid).second) packs.push_back(e);
    }
  for (std::size_t i = 0; i < packs.size(); ++i) {
    for (const std::string& dep : packs[i]->dependencies) {
      if (seen.count(dep)) continue;
      auto it = std::find_if(all.begin(), all.end(), [&](const InstalledEntry& e) {
        return e.uuid == dep && (e.kind == PackKind::Behavior || e.kind == PackKind::Resource);
      });
      if (it == all.end())
        throw PackManagerError(fmt::format("{} needs a pack that is not installed (pack uuid {})", Quote(*packs[i]), dep));
      seen.insert(dep);
      packs.push_back(&*it);
    }
  }

  // A pack unpacked by hand into the other kind's folder is not loaded from there: naming it in
  // the world's list for that folder would report success for a pack that never runs.
  for (const InstalledEntry* e : packs)
    if (e->manifestKind != e->kind)
      throw PackManagerError(fmt::format("{} is a {} but is kept in {}, where the game does not load it; move it to {}",
                                         Quote(*e), KindWords(e->manifestKind), KindFolder(e->kind),
                                         KindFolder(e->manifestKind)));

  struct ListFile {
    fs::path path;
    WorldPackList list;
    bool changed = false;
  };
  ListFile files[2];
  for (int b = 0; b < 2; ++b) {
    files[b].path = WorldPackListPath(worldDir, b == 0);
    std::string text, error;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(files[b].path, ec))) continue;
    if (!ReadSmallFile(files[b].path, text, error))
      throw PackManagerError(fmt::format("{} cannot be read ({}); it was left as it is", files[b].path.string(), error));
    auto parsed = WorldPackList::Parse(text, error);
    if (!parsed)
      throw PackManagerError(fmt::format("{} is damaged ({}); it was left as it is", files[b].path.string(), error));
    files[b].list = std::move(*parsed);
  }

  std::vector<std::string> lines;
  for (const InstalledEntry* e : packs) {
    ListFile& f = files[e->kind == PackKind::Behavior ? 0 : 1];
    bool had = f.list.Contains(e->uuid);
    bool changed = f.list.Enable(e->uuid, e->packVersion);
    f.changed |= changed;
    const char* what = !changed ? "is already on" : had ? "is now on at its installed version" : "is now on";
    lines.push_back(fmt::format("{} {} ({}) {} in the world \"{}\"", Quote(*e), e->version, KindWords(e->kind), what,
                                worlds[0]->name));
  }
  // Both lists change in one step: a world never names a pack without the packs it needs.
  GameFolderCommit change(gameDir, "change of the packs of the world \"" + worlds[0]->name + "\"");
  std::vector<std::string> temporaries;
  try {
    for (ListFile& f : files) {
      if (!f.changed) continue;
      Fs::RemoveStaleTemporaries(f.path.string());
      std::string temporary;
      Fs::WriteResult written = Fs::WriteTemporary(f.path.string(), f.list.Text(), temporary);
      if (!written.failedStep.empty()) throw PackManagerError("Cannot write " + f.path.string() + ": " + written.Describe());
      temporaries.push_back(temporary);
      change.Leftover(temporary);  // holds the old list once the new one is in
      std::error_code ec;
      if (fs::exists(fs::symlink_status(f.path, ec))) {
        const std::string aside = Fs::TemporaryName(f.path.string());
        change.Replace(temporary, f.path, aside);
        change.Leftover(aside);
      } else {
        change.MoveIn(temporary, f.path);
      }
    }
    change.Commit();
  } catch (const CommitError& e) {
    throw PackManagerError("Cannot write " + e.where + ": " + Fs::ErrnoText(e.error));
  } catch (...) {
    for (const std::string& t : temporaries) ::unlink(t.c_str());
    throw;
  }
  return lines;
}

}  // namespace Engine
