// The packs already in the game's data folder, read from each pack folder's manifest.json.
//
// Any thread. Hidden folders are skipped: the importer's temporaries (".quillfen-import-...")
// and anything a killed import left behind never count as installed packs.
//
// With an index file, what each manifest said is remembered there, keyed by the pack's folder
// and checked against the manifest's (and, for a translated name, the language file's) inode,
// size and change times on every listing: only the packs that changed are read again, so a
// listing of thousands of packs costs a stat of each. The index is a cache: a missing, stale
// or damaged one only costs time, and it is replaced in one rename so readers in other
// processes see the old one or the new one.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gameplugin/PackManifest.h"

namespace Engine {

struct InstalledPack {
  PackKind kind = PackKind::Resource;  // of the folder it is kept in
  std::string folderName;
  std::filesystem::path path;
  PackManifest manifest;  // when `damage` is empty
  std::string shownName;  // by the importer's rule (PackDisplayName); the folder's name when damaged
  std::string damage;     // why manifest.json cannot be used ("manifest.json is missing"); empty when it can
  bool development = false;  // in the development folder of its kind, where the game loads packs from too
};

struct PackListing {
  bool development = false;  // also the kind's development folder (behaviour and resource packs)
  bool damaged = false;      // also folders whose manifest cannot be read, with `damage` set
  std::filesystem::path indexFile;  // empty: no index
};

// The packs in gameDir / KindFolder(kind) (then its development folder) whose manifest can be
// read, or all folders with `damaged`, each folder sorted by name. Not for PackKind::World.
std::vector<InstalledPack> ListInstalledPacks(const std::filesystem::path& gameDir, PackKind kind,
                                              const PackListing& how = {});
// The same for several kinds, in the order given, reading the index once.
std::vector<InstalledPack> ListInstalledPacks(const std::filesystem::path& gameDir, const std::vector<PackKind>& kinds,
                                              const PackListing& how = {});
// The same, handing each pack to `each` as it is found (in the same order) instead of
// collecting them; `each` may take the pack's fields.
void ForEachInstalledPack(const std::filesystem::path& gameDir, const std::vector<PackKind>& kinds,
                          const PackListing& how, const std::function<void(InstalledPack&)>& each);

// The folder beside KindFolder(kind) that holds packs under development: "development_behavior_packs",
// "development_resource_packs"; empty for the other kinds.
std::string_view DevelopmentFolder(PackKind kind);

}  // namespace Engine
