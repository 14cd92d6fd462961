#include "packs/PackInventory.h"

#include <algorithm>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/fs/AtomicFile.h"
#include "platform/gameplugin/GameFolderCommit.h"
#include "platform/gameplugin/PackImporter.h"
#include "platform/gameplugin/PackManifest.h"
#include "platform/gameplugin/PackNames.h"
#include "platform/gameplugin/WorldPacks.h"
#include "platform/text/Ascii.h"

namespace Quillfen {
namespace {

namespace fs = std::filesystem;
using Engine::PackKind;

constexpr std::size_t kMaxSmallFile = 16u << 20;

std::optional<std::string> ReadSmall(const fs::path& file) {
  Engine::Fs::ReadResult read = Engine::Fs::ReadRegularFile(file.string(), kMaxSmallFile);
  if (read.status != Engine::Fs::ReadStatus::Ok) return std::nullopt;
  return std::move(read.bytes);
}

// The header's description, as the game shows it (formatting codes removed).
std::string DescriptionOf(const std::string& manifestText) {
  auto json = nlohmann::json::parse(manifestText, nullptr, false, /*ignore_comments=*/true);
  if (!json.is_object()) return {};
  auto header = json.find("header");
  if (header == json.end() || !header->is_object()) return {};
  auto description = header->find("description");
  if (description == header->end() || !description->is_string()) return {};
  return Engine::StripFormatCodes(description->get<std::string>());
}

std::vector<fs::path> VisibleFolders(const fs::path& parent) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code typeError;
    if (name.empty() || name[0] == '.' || !it->is_directory(typeError)) continue;
    out.push_back(it->path());
  }
  return out;
}

fs::path IconIn(const fs::path& folder, const char* file) {
  std::error_code ec;
  fs::path icon = folder / file;
  return fs::is_regular_file(icon, ec) ? icon : fs::path();
}

struct WorldLists {
  PackWorld world;
  std::set<std::string> on;  // uuids in either list
};

int KindOrder(PackKind kind) {
  switch (kind) {
    case PackKind::Behavior: return 0;
    case PackKind::Resource: return 1;
    case PackKind::Skin: return 2;
    case PackKind::WorldTemplate: return 3;
    case PackKind::World: return 4;
  }
  return 5;
}

}  // namespace

const char* PackProblemCodeName(PackProblemCode code) {
  switch (code) {
    case PackProblemCode::MissingDependency: return "missing-dependency";
    case PackProblemCode::NotOnInAnyWorld: return "not-on-in-any-world";
    case PackProblemCode::DuplicateUuid: return "duplicate-uuid";
    case PackProblemCode::WrongFolder: return "wrong-folder";
    case PackProblemCode::Damaged: return "damaged";
    case PackProblemCode::NeedsNewerGame: return "needs-newer-game";
  }
  return "damaged";
}

PackInventory ReadPackInventory(const fs::path& gameDir, const std::optional<Engine::PackVersion>& gameVersion) {
  PackInventory inventory;
  std::error_code ec;
  inventory.gameFolderFound = fs::is_directory(gameDir, ec);
  if (!inventory.gameFolderFound) return inventory;
  // A change running in the folder is waited for, and one a killed process left is completed or
  // taken back first: the screens never show half of one.
  Engine::SettleGameFolder(gameDir);

  std::vector<WorldLists> worlds;
  for (const fs::path& folder : VisibleFolders(gameDir / Engine::KindFolder(PackKind::World))) {
    WorldLists w;
    w.world.folderName = folder.filename().string();
    auto levelName = ReadSmall(folder / "levelname.txt");
    w.world.name = levelName ? Engine::WorldDisplayName(*levelName) : std::string();
    if (w.world.name.empty()) w.world.name = w.world.folderName;
    for (bool behavior : {true, false}) {
      auto text = ReadSmall(Engine::WorldPackListPath(folder, behavior));
      std::string error;
      if (!text) continue;
      auto list = Engine::WorldPackList::Parse(*text, error);
      if (!list) continue;
      auto json = nlohmann::json::parse(*text, nullptr, false);
      if (json.is_array())
        for (const auto& entry : json)
          if (entry.is_object() && entry.contains("pack_id") && entry["pack_id"].is_string())
            w.on.insert(Engine::Ascii::Lower(entry["pack_id"].get<std::string>()));
    }
    PackRow row;
    row.kind = PackKind::World;
    row.name = w.world.name;
    row.folder = folder;
    row.icon = IconIn(folder, "world_icon.jpeg");
    inventory.packs.push_back(std::move(row));
    worlds.push_back(std::move(w));
  }

  for (PackKind kind : {PackKind::Behavior, PackKind::Resource, PackKind::Skin, PackKind::WorldTemplate}) {
    for (const fs::path& folder : VisibleFolders(gameDir / Engine::KindFolder(kind))) {
      PackRow row;
      row.kind = kind;
      row.folder = folder;
      row.icon = IconIn(folder, "pack_icon.png");
      std::string error;
      auto text = ReadSmall(folder / "manifest.json");
      std::optional<Engine::PackManifest> manifest;
      if (!text) error = "manifest.json cannot be read";
      else manifest = Engine::PackManifest::Parse(*text, error);
      if (!manifest) {
        row.name = folder.filename().string();
        row.status = PackStatus::Damaged;
        row.problems.push_back({PackProblemCode::Damaged, error});
        inventory.packs.push_back(std::move(row));
        continue;
      }
      row.name = Engine::PackDisplayName(folder, manifest->name);
      if (row.name.empty()) row.name = folder.filename().string();
      row.version = manifest->version.ToString();
      row.uuid = manifest->uuid;
      row.description = DescriptionOf(*text);
      for (const std::string& dep : manifest->dependencies) row.dependencies.push_back({dep, {}, false});
      if (manifest->kind != kind && kind != PackKind::WorldTemplate && kind != PackKind::Skin &&
          (manifest->kind == PackKind::Behavior || manifest->kind == PackKind::Resource))
        row.problems.push_back({PackProblemCode::WrongFolder, std::string(Engine::KindFolder(manifest->kind))});
      if (gameVersion && manifest->minEngineVersion && *manifest->minEngineVersion > *gameVersion)
        row.problems.push_back({PackProblemCode::NeedsNewerGame, manifest->minEngineVersion->ToString()});
      inventory.packs.push_back(std::move(row));
    }
  }

  // Cross-pack facts: dependencies, dependents, copies, the worlds each pack is on in.
  std::multimap<std::string, const PackRow*> byUuid;
  for (const PackRow& p : inventory.packs)
    if (!p.uuid.empty()) byUuid.emplace(p.uuid, &p);
  std::map<std::string, std::vector<std::string>> dependents;
  for (const PackRow& p : inventory.packs)
    for (const PackDependency& d : p.dependencies) dependents[d.uuid].push_back(p.name);
  for (PackRow& p : inventory.packs) {
    if (p.kind == PackKind::World || p.uuid.empty()) continue;
    for (PackDependency& d : p.dependencies) {
      auto it = byUuid.find(d.uuid);
      d.present = it != byUuid.end();
      if (d.present) d.name = it->second->name;
      else p.problems.insert(p.problems.begin(), {PackProblemCode::MissingDependency, d.uuid});
    }
    if (auto it = dependents.find(p.uuid); it != dependents.end()) p.neededBy = it->second;
    if (byUuid.count(p.uuid) > 1) p.problems.push_back({PackProblemCode::DuplicateUuid, {}});
    if (p.kind == PackKind::Behavior || p.kind == PackKind::Resource) {
      for (const WorldLists& w : worlds)
        if (w.on.count(p.uuid)) p.worlds.push_back(w.world);
      p.worldCount = static_cast<int>(p.worlds.size());
      if (p.kind == PackKind::Behavior && p.worlds.empty())
        p.problems.push_back({PackProblemCode::NotOnInAnyWorld, {}});
    }
  }

  // The line under the name: the gravest thing about the pack.
  for (PackRow& p : inventory.packs) {
    if (p.status == PackStatus::Damaged) continue;
    auto has = [&](PackProblemCode c) {
      return std::find_if(p.problems.begin(), p.problems.end(), [&](const PackProblem& x) { return x.code == c; });
    };
    if (auto it = has(PackProblemCode::MissingDependency); it != p.problems.end()) {
      p.status = PackStatus::Needs;
      p.statusDetail = it->detail;
    } else if (has(PackProblemCode::NeedsNewerGame) != p.problems.end()) {
      p.status = PackStatus::NeedsNewerGame;
    } else if (p.worldCount > 0) {
      p.status = PackStatus::OnInWorlds;
    }
  }

  std::stable_sort(inventory.packs.begin(), inventory.packs.end(), [](const PackRow& a, const PackRow& b) {
    if (KindOrder(a.kind) != KindOrder(b.kind)) return KindOrder(a.kind) < KindOrder(b.kind);
    std::string la = Engine::Ascii::Lower(a.name), lb = Engine::Ascii::Lower(b.name);
    if (la != lb) return la < lb;
    return a.folder < b.folder;
  });
  for (const WorldLists& w : worlds) inventory.worlds.push_back(w.world);
  std::sort(inventory.worlds.begin(), inventory.worlds.end(), [](const PackWorld& a, const PackWorld& b) {
    std::string la = Engine::Ascii::Lower(a.name), lb = Engine::Ascii::Lower(b.name);
    return la != lb ? la < lb : a.folderName < b.folderName;
  });
  return inventory;
}

}  // namespace Quillfen
