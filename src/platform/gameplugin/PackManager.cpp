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
#include "platform/gameplugin/GameFolderLock.h"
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

void SyncFolder(const fs::path& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() >= 0) ::fsync(fd.Get());
}

// A crash leaves the old list or the new one, never half of one.
void ReplaceFile(const fs::path& file, const std::string& text) {
  Fs::RemoveStaleTemporaries(file.string());
  Fs::WriteResult written = Fs::ReplaceFile(file.string(), text);
  if (!written.replaced) throw PackManagerError("Cannot write " + file.string() + ": " + written.Describe());
  if (!written.ok()) Log::Warning("Wrote " + file.string() + ", but " + written.Describe());
}

// Every change to the game's folder waits for an import or another change running there.
class ChangeLock {
 public:
  ChangeLock(const fs::path& gameDir, const std::function<void()>& waiting) : lock_(gameDir, waiting) {
    if (lock_.Error() != 0)
      throw PackManagerError("Cannot lock the game's folder " + gameDir.string() + ": " +
                             Fs::ErrnoText(lock_.Error()));
  }

 private:
  GameFolderLock lock_;
};

std::string WorldName(const fs::path& worldDir) {
  std::string text, error;
  if (!ReadSmallFile(worldDir / "levelname.txt", text, error)) return worldDir.filename().string();
  text = WorldDisplayName(text);
  return text.empty() ? worldDir.filename().string() : text;
}

// As the game shows it, by the importer's rule.
std::string ShownName(const fs::path& packDir, const std::string& raw) {
  std::string name = PackDisplayName(packDir, raw);
  return name.empty() ? packDir.filename().string() : name;
}

std::vector<InstalledEntry> ListWorlds(const fs::path& gameDir) {
  std::vector<InstalledEntry> worlds;
  std::error_code ec;
  for (fs::directory_iterator it(gameDir / KindFolder(PackKind::World), ec), end; !ec && it != end; it.increment(ec)) {
    std::string folder = it->path().filename().string();
    std::error_code typeError;
    if (folder.empty() || folder[0] == '.' || !it->is_directory(typeError)) continue;
    InstalledEntry e;
    e.kind = e.manifestKind = PackKind::World;
    e.folder = it->path();
    e.name = WorldName(it->path());
    worlds.push_back(std::move(e));
  }
  std::sort(worlds.begin(), worlds.end(), [](const auto& a, const auto& b) { return a.folder < b.folder; });
  return worlds;
}

}  // namespace

std::vector<InstalledEntry> ListInstalled(const fs::path& gameDir) {
  std::vector<InstalledEntry> out;
  for (PackKind kind : {PackKind::Behavior, PackKind::Resource, PackKind::Skin, PackKind::WorldTemplate}) {
    for (InstalledPack& pack : ListInstalledPacks(gameDir, kind)) {
      InstalledEntry e;
      e.kind = kind;
      e.manifestKind = pack.manifest.kind;
      e.name = ShownName(pack.path, pack.manifest.name);
      e.version = pack.manifest.version.ToString();
      e.uuid = pack.manifest.uuid;
      e.folder = pack.path;
      e.packVersion = pack.manifest.version;
      e.dependencies = pack.manifest.dependencies;
      out.push_back(std::move(e));
    }
  }
  for (InstalledEntry& w : ListWorlds(gameDir)) out.push_back(std::move(w));
  return out;
}

std::vector<const InstalledEntry*> MatchInstalled(const std::vector<InstalledEntry>& entries, std::string_view query,
                                                  const std::function<bool(const InstalledEntry&)>& among) {
  std::vector<const InstalledEntry*> found;
  auto pick = [&](auto&& test) {
    for (const InstalledEntry& e : entries)
      if ((!among || among(e)) && test(e)) found.push_back(&e);
    return !found.empty();
  };
  const std::string lower = Ascii::Lower(query);
  if (pick([&](const InstalledEntry& e) { return !e.uuid.empty() && e.uuid == lower; })) return found;
  if (pick([&](const InstalledEntry& e) { return e.folder.filename() == query; })) return found;
  if (pick([&](const InstalledEntry& e) { return e.name == query; })) return found;
  pick([&](const InstalledEntry& e) { return Ascii::Lower(e.name) == lower; });
  return found;
}

namespace {

bool IsPack(const InstalledEntry& e) { return e.kind != PackKind::World; }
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
                                         e->uuid == Ascii::Lower(query) ? "folder" : "uuid or folder"));
  }
  return found;
}

}  // namespace

std::vector<std::string> RemovePacks(const fs::path& gameDir, const std::vector<std::string>& queries, bool force,
                                     const std::function<void()>& waiting) {
  ChangeLock lock(gameDir, waiting);
  const std::vector<InstalledEntry> all = ListInstalled(gameDir);
  std::vector<const InstalledEntry*> doomed;
  for (const std::string& q : queries) {
    for (const InstalledEntry* e : Resolve(all, q, IsPack)) {
      if (e->kind == PackKind::World)
        throw PackManagerError("\"" + e->name + "\" is a world; worlds hold a player's progress and are not removed here");
      if (std::find(doomed.begin(), doomed.end(), e) == doomed.end()) doomed.push_back(e);
    }
  }
  if (!force) {
    for (const InstalledEntry* e : doomed) {
      for (const InstalledEntry& other : all) {
        if (std::find(doomed.begin(), doomed.end(), &other) != doomed.end()) continue;
        if (std::find(other.dependencies.begin(), other.dependencies.end(), e->uuid) != other.dependencies.end())
          throw PackManagerError(fmt::format("{} is needed by {} ({}); remove that too, or give --force", Quote(*e),
                                             Quote(other), Where(other, gameDir)));
      }
    }
  }
  std::vector<std::string> lines;
  for (const InstalledEntry* e : doomed) {
    const fs::path aside = Fs::MoveAside(e->folder);
    if (aside.empty()) throw PackManagerError("Cannot remove " + Quote(*e) + ": " + std::strerror(errno));
    SyncFolder(e->folder.parent_path());
    std::error_code ec;
    fs::remove_all(aside, ec);  // what is left, the next import removes
    lines.push_back(fmt::format("Removed {} {} ({}) from {}", Quote(*e), e->version, KindWords(e->kind), Where(*e, gameDir)));
  }
  return lines;
}

std::vector<std::string> EnablePacks(const fs::path& gameDir, const std::string& world,
                                     const std::vector<std::string>& queries, const std::function<void()>& waiting) {
  ChangeLock lock(gameDir, waiting);
  const std::vector<InstalledEntry> all = ListInstalled(gameDir);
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
  for (ListFile& f : files)
    if (f.changed) ReplaceFile(f.path, f.list.Text());
  return lines;
}

}  // namespace Engine
