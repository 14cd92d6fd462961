// The packs already in the game's data folder, read from each pack folder's manifest.json.
//
// Any thread. Hidden folders are skipped: the importer's temporaries (".quillfen-import-...")
// and anything a killed import left behind never count as installed packs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gameplugin/PackManifest.h"

namespace Engine {

struct InstalledPack {
  std::string folderName;
  std::filesystem::path path;
  PackManifest manifest;
};

// The packs in gameDir / KindFolder(kind) whose manifest can be read, sorted by folder name.
// Not for PackKind::World: worlds have no manifest.
std::vector<InstalledPack> ListInstalledPacks(const std::filesystem::path& gameDir, PackKind kind);

}  // namespace Engine
