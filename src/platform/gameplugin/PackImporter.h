// Imports add-on files, or unpacked pack and world folders, into the game's data folder
// (com.mojang) the way the game itself does. What a file holds is found at any depth: a folder
// holding manifest.json is a pack, one holding level.dat a world (with a manifest of a world
// template, a template); archives lying outside every pack (.mcpack, .zip, .mcworld,
// .mctemplate) are opened once; folders and files that belong to no pack or world (screenshots,
// "How to install" notes) are left out; a pack or world inside a pack is refused as ambiguous.
//
//   .mcpack, .mcaddon  packs and worlds, as found; an add-on inside an add-on is refused
//   .mcworld           a world, into minecraftWorlds (with what else it holds)
//   .mctemplate        a world template, into world_templates
//   a folder           as an .mcaddon would; copied through the same checks as an archive
//
// The files of one call are one set: dependencies resolve across them in any order, and a pack
// in two of them goes in once, at its highest version. A pack whose dependency is nowhere goes in
// with a warning naming what it needs (the game only complains when a world turns it on).
// A pack goes to the folder of its kind (resource_packs, behavior_packs, skin_packs,
// world_templates) under a folder named after the save name, or else after the pack's own name.
// A pack whose uuid is installed at the same version is reported as already installed; a higher
// version replaces the installed one in one atomic step; a lower version leaves the installed
// one in place with a warning, since replacing a pack with an older one is rarely meant and
// loses the newer one, while the file's other packs go in. A file that would change nothing is
// not ok (alreadyInstalled or newerInstalled says why). A pack that needs
// a newer game than the known game version is refused; with the version unknown it is imported
// with a warning.
//
// The import is unpacked into a hidden folder beside the kind folders (".quillfen-import-...")
// and moved into place with rename only when everything in it was checked and synced to disk,
// so an import that fails or is killed leaves nothing that the game or ListInstalledPacks would
// see; what a killed import left is removed by the next one. A kind folder that links to another
// file system gets a hidden folder of its own, which the pack is copied into first. Imports into
// the same folder run one at a time, and after any removal or world edit running there, also
// across processes (GameFolderLock: flock on the game's folder; no lock file).
//
// A dry run says everything the import would say and writes nothing in the game's folder (it
// unpacks into a private temporary folder and takes no lock). An import in which no file would
// change anything (an add-on installed already) is decided from the archives' directories and
// manifests without unpacking them.
//
// Any thread; blocks until the import is done.
//
//   Engine::ImportOptions options;
//   options.dryRun = true;
//   auto result = Engine::Import("/tmp/Lanterns.mcaddon", settings, options);
//   for (const auto& w : result.warnings) Log::Warning(w);
//   if (!result.ok) Log::Warning(result.message);
//
//   auto results = Engine::ImportSet({"Logic.mcpack", "Looks.mcpack"}, settings);  // one per file
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gameplugin/GamePluginSettings.h"
#include "platform/gameplugin/PackManifest.h"

namespace Engine {

struct ImportedItem {
  PackKind kind = PackKind::Resource;
  std::string name;             // as the game shows it, formatting codes removed
  std::string uuid;             // lower case; empty for worlds
  std::filesystem::path path;   // its folder in the game's data folder (where it would go, in a dry run)
  std::string version;          // empty for worlds
  std::string replacedVersion;  // the version it replaced, if it replaced one
  bool alreadyInstalled = false;
  std::string keptVersion;  // not installed: this newer version is installed and stays
  std::string broughtBy;    // not installed from this file: another file of the import brings it
};

struct ImportResult {
  bool ok = false;                // something was (or, in a dry run, would be) installed and nothing failed
  bool alreadyInstalled = false;  // not ok because every pack in the file was already there
  // Not ok because every pack in the file is installed, some of them at a newer version than the
  // file's: nothing was changed, and the add-on is in the game all the same.
  bool newerInstalled = false;
  bool dryRun = false;
  std::string message;            // one sentence for the user, also when ok
  std::vector<std::string> warnings;  // sentences for the user that did not stop the import
  std::vector<ImportedItem> items;
};

struct ImportProgress {
  std::uint64_t bytesDone = 0;   // written so far
  std::uint64_t bytesTotal = 0;  // what the archives announce; grows as packs inside are opened
  std::size_t file = 0;          // which of the files of the import is being unpacked
};

struct ImportOptions {
  std::string saveName;  // the folder name to use; the pack's own name when empty
  bool dryRun = false;
  // Called on the importing thread, now and then and once at the end of unpacking.
  std::function<void(const ImportProgress&)> progress;
  // Called once, before waiting, when another import or change holds the game folder.
  std::function<void()> waiting;
  // The encoding of zip names that do not say theirs, as iconv names it; chosen per archive
  // when empty (a guess is among the warnings).
  std::string nameEncoding;
  // With dryRun: decide from the archives' directories and manifests alone, as a question such
  // as "is this add-on installed?" needs; a damaged entry elsewhere in an archive goes unnoticed.
  bool fromManifests = false;
};

ImportResult Import(const std::filesystem::path& fileOrFolder, const GamePluginSettings& settings,
                    const ImportOptions& options = {});
// The files of one import, as one set; one result per file, in their order. They go in together
// or, when the move into place fails, not at all.
std::vector<ImportResult> ImportSet(const std::vector<std::filesystem::path>& filesOrFolders,
                                    const GamePluginSettings& settings, const ImportOptions& options = {});

// The same, for callers that only pass a save name; `progress` gets the bytes written so far.
ImportResult ImportFile(const std::filesystem::path& file, const std::string& saveName,
                        const GamePluginSettings& settings,
                        const std::function<void(std::uint64_t bytesWritten)>& progress = {});

}  // namespace Engine
