#include "platform/gameplugin/PackInventory.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "platform/fs/AtomicFile.h"
#include "platform/gameplugin/InstalledPacks.h"
#include "platform/gameplugin/PackNames.h"
#include "platform/text/Ascii.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

std::string WorldName(const fs::path& worldDir) {
  Fs::ReadResult read = Fs::ReadRegularFile((worldDir / "levelname.txt").string(), 64u << 10);
  if (read.status != Fs::ReadStatus::Ok) return worldDir.filename().string();
  std::string name = WorldDisplayName(read.bytes);
  return name.empty() ? worldDir.filename().string() : name;
}

bool IsRegularFile(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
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
    if (!IsRegularFile(it->path() / "level.dat")) e.damage = "level.dat is missing";
    worlds.push_back(std::move(e));
  }
  std::sort(worlds.begin(), worlds.end(), [](const auto& a, const auto& b) { return a.folder < b.folder; });
  return worlds;
}

}  // namespace

std::vector<InstalledEntry> ListInstalled(const fs::path& gameDir, const InventoryOptions& how) {
  PackListing listing;
  listing.development = true;
  listing.damaged = true;
  listing.indexFile = how.indexFile;
  const std::vector<PackKind> kinds = {PackKind::Behavior, PackKind::Resource, PackKind::Skin, PackKind::WorldTemplate};
  std::vector<InstalledEntry> out;
  // Room for them all at once: a folder's link count is 2 plus its subfolders on the usual
  // file systems (1 on some, which then grow the list as it fills).
  std::size_t expected = 0;
  for (PackKind kind : kinds)
    for (std::string_view folder : {KindFolder(kind), DevelopmentFolder(kind)}) {
      struct stat st {};
      if (!folder.empty() && ::stat((gameDir / folder).c_str(), &st) == 0 && st.st_nlink > 2) expected += st.st_nlink - 2;
    }
  out.reserve(std::min<std::size_t>(expected, 1u << 20) + 64);
  ForEachInstalledPack(gameDir, kinds, listing, [&](InstalledPack& pack) {
    InstalledEntry& e = out.emplace_back();
    e.kind = pack.kind;
    e.development = pack.development;
    e.folder = std::move(pack.path);
    e.name = std::move(pack.shownName);
    if (!pack.damage.empty()) {
      e.manifestKind = e.kind;
      e.damage = std::move(pack.damage);
    } else {
      PackManifest& m = pack.manifest;
      e.manifestKind = m.kind;
      e.description = std::move(m.description);
      e.version = m.version.ToString();
      e.uuid = std::move(m.uuid);
      e.packVersion = std::move(m.version);
      e.minEngineVersion = std::move(m.minEngineVersion);
      e.dependencies = std::move(m.dependencies);
      e.scriptModules = std::move(m.scriptModules);
    }
  });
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
  // The folder's last component, without making a path of it for each of thousands of entries.
  auto folderName = [](const InstalledEntry& e) {
    const std::string_view full = e.folder.native();
    const std::size_t slash = full.rfind('/');
    return slash == std::string_view::npos ? full : full.substr(slash + 1);
  };
  // "resource_packs/Name", as list shows the folder, names one folder whatever the names say.
  if (query.find('/') != std::string_view::npos) {
    const std::string tail = "/" + std::string(query);
    pick([&](const InstalledEntry& e) {
      const std::string_view full = e.folder.native();
      return full.size() > tail.size() && full.substr(full.size() - tail.size()) == tail;
    });
    return found;
  }
  // A folder's name that is also another entry's name (an import beside a folder it could not use)
  // names both: the caller refuses it as ambiguous rather than guess.
  if (pick([&](const InstalledEntry& e) { return folderName(e) == query; })) {
    pick([&](const InstalledEntry& e) {
      return e.name == query && std::find(found.begin(), found.end(), &e) == found.end();
    });
    return found;
  }
  if (pick([&](const InstalledEntry& e) { return e.name == query; })) return found;
  pick([&](const InstalledEntry& e) { return Ascii::Lower(e.name) == lower; });
  return found;
}

fs::path IconOf(const InstalledEntry& entry) {
  fs::path icon = entry.folder / (entry.IsWorld() ? "world_icon.jpeg" : "pack_icon.png");
  return IsRegularFile(icon) ? icon : fs::path();
}

std::string IndexFileName(const fs::path& gameDir) {
  std::error_code ec;
  fs::path absolute = fs::absolute(gameDir, ec).lexically_normal();
  std::string text = absolute.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  char name[40];
  std::snprintf(name, sizeof name, "%016llx.index", static_cast<unsigned long long>(hash));
  return name;
}

std::string_view KindId(PackKind kind) {
  switch (kind) {
    case PackKind::Behavior: return "behavior";
    case PackKind::Resource: return "resource";
    case PackKind::Skin: return "skin";
    case PackKind::WorldTemplate: return "template";
    case PackKind::World: return "world";
  }
  return "resource";
}

}  // namespace Engine
