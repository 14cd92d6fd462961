// Imports an add-on file into the game's data folder (com.mojang) the way the game itself does:
//
//   .mcpack      one pack (manifest.json at the top, or inside one wrapper folder)
//   .mcaddon     several: packed .mcpack/.zip/.mcworld/.mctemplate files and pack folders at its
//                top (or inside one wrapper folder); archives inside those are not opened
//   .mcworld     a world, into minecraftWorlds
//   .mctemplate  a world template, into world_templates
//
// A pack goes to the folder of its kind (resource_packs, behavior_packs, skin_packs,
// world_templates) under a folder named after the save name, or else after the pack's own name.
// A pack whose uuid is installed at the same version is reported as already installed; a higher
// version replaces the installed one in one atomic step; a lower version is refused, since
// replacing a pack with an older one is rarely meant and loses the newer one.
//
// The import is unpacked into a hidden folder beside the kind folders (".quillfen-import-...")
// and moved into place with rename only when everything in it was checked, so an import that
// fails or is killed leaves nothing that the game or ListInstalledPacks would see; what a killed
// import left is removed by the next one. Imports into the same folder run one at a time, also
// across processes (a lock file, ".quillfen-import.lock", in the game folder).
//
// Any thread; blocks until the import is done.
//
//   auto result = Engine::ImportFile("/tmp/Lanterns.mcaddon", "", settings);
//   if (!result.ok) Log::Warning(result.message);
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gameplugin/GamePluginSettings.h"
#include "platform/gameplugin/PackManifest.h"

namespace Engine {

struct ImportedItem {
  PackKind kind = PackKind::Resource;
  std::string name;             // as the game shows it, formatting codes removed
  std::filesystem::path path;   // its folder in the game's data folder
  std::string version;          // empty for worlds
  std::string replacedVersion;  // the version it replaced, if it replaced one
  bool alreadyInstalled = false;
};

struct ImportResult {
  bool ok = false;                // something was installed and nothing failed
  bool alreadyInstalled = false;  // not ok because every pack in the file was already there
  std::string message;            // one sentence for the user, also when ok
  std::vector<ImportedItem> items;
};

// `progress` (optional) is called on the importing thread with the bytes written so far.
ImportResult ImportFile(const std::filesystem::path& file, const std::string& saveName,
                        const GamePluginSettings& settings,
                        const std::function<void(std::uint64_t bytesWritten)>& progress = {});

}  // namespace Engine
