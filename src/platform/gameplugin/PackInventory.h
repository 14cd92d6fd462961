// Everything installed in the game's data folder, as one list: behaviour, resource and skin
// packs (with the development folders and damaged packs), world templates and worlds, with what
// the pack manager, the doctor and the screens show of each.
//
// Any thread; reads the game folder, writes only the index file it is given (see
// InstalledPacks.h). Plain values: a list read on a worker can be handed to the main thread.
//
//   Engine::InventoryOptions how;
//   how.indexFile = dataDir / "pack-index" / Engine::IndexFileName(gameDir);
//   std::vector<Engine::InstalledEntry> all = Engine::ListInstalled(gameDir, how);
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gameplugin/PackManifest.h"

namespace Engine {

struct InstalledEntry {
  PackKind kind = PackKind::Resource;          // of the folder it is kept in
  PackKind manifestKind = PackKind::Resource;  // what its manifest says it is; worlds and damaged packs: as `kind`
  bool development = false;  // kept in development_behavior_packs or development_resource_packs
  std::string damage;        // why it cannot be read ("manifest.json is missing"); empty when it can
  std::string name;          // as the import named it (PackDisplayName, WorldDisplayName); damaged: the folder
  std::string description;   // the manifest's, as written (may hold formatting codes)
  std::string version;       // empty for worlds and damaged packs
  std::string uuid;          // empty for worlds and damaged packs
  std::filesystem::path folder;
  PackVersion packVersion;
  std::optional<PackVersion> minEngineVersion;
  std::vector<std::string> dependencies;  // uuids of packs
  std::vector<ScriptModuleDependency> scriptModules;

  bool Damaged() const { return !damage.empty(); }
  bool IsWorld() const { return kind == PackKind::World; }
};

struct InventoryOptions {
  std::filesystem::path indexFile;  // empty: every manifest is read
};

// Behaviour packs (then development ones), resource packs (then development ones), skin packs,
// world templates, then worlds (named by levelname.txt), each folder sorted by name. Hidden
// folders are left out; a pack folder without a readable manifest, or a world folder without
// level.dat, is listed with `damage` saying why.
std::vector<InstalledEntry> ListInstalled(const std::filesystem::path& gameDir, const InventoryOptions& how = {});

// The entries a query names: its uuid, its folder name, or its shown name (exactly, else
// ignoring case), among those `among` takes (all when it is not set). One name may name both
// halves of an add-on.
std::vector<const InstalledEntry*> MatchInstalled(const std::vector<InstalledEntry>& entries, std::string_view query,
                                                  const std::function<bool(const InstalledEntry&)>& among = {});

// pack_icon.png of a pack or world_icon.jpeg of a world, when the folder has one; else empty.
std::filesystem::path IconOf(const InstalledEntry& entry);

// The index file's name for one game folder (a hash of its absolute path), to keep beside the
// app's other data.
std::string IndexFileName(const std::filesystem::path& gameDir);

// The stable identifier of a kind, for scripts: "behavior", "resource", "skin", "template", "world".
std::string_view KindId(PackKind kind);

}  // namespace Engine
