// What the importer needs from a pack's manifest.json, and the names derived from it.
//
// Any thread may use it. Manifests of format versions 1, 2 and 3 are read; comments are allowed,
// versions may be [1, 2, 3] arrays or "1.2.3" strings.
//
//   std::string error;
//   auto manifest = Engine::PackManifest::Parse(text, error);
//   if (!manifest) Log::Error("The file is not a valid add-on: " + error);
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gameplugin/PackKind.h"
#include "platform/gameplugin/PackVersion.h"

namespace Engine {

// A script module of the game that a pack's scripts import ("@minecraft/server" at "1.9.0-beta").
struct ScriptModuleDependency {
  std::string name;
  std::string version;  // as written: "1.9.0-beta", or "[0, 1, 0]" for an array
  // A beta version runs only in a world with the Beta APIs experiment on.
  bool IsBeta() const;
};

struct PackManifest {
  int formatVersion = 0;
  std::string name;  // as written: may hold formatting codes or be a translation key
  std::string uuid;  // lower case
  PackVersion version;
  std::optional<PackVersion> minEngineVersion;
  PackKind kind = PackKind::Resource;
  std::vector<std::string> dependencies;  // header uuids (lower case) of packs this one needs
  std::vector<std::string> dependencyVersions;  // beside dependencies: the version each asks for, or ""
  std::vector<ScriptModuleDependency> scriptModules;  // dependencies by module_name
  std::string description;  // header description, as written

  // Returns nothing when the text is not a usable manifest; `error` then says why in words
  // ("manifest.json is not valid JSON (line 3)").
  static std::optional<PackManifest> Parse(std::string_view text, std::string& error);
  // Reads and parses a manifest.json file; a missing or oversized file is an error too.
  static std::optional<PackManifest> Load(const std::filesystem::path& file, std::string& error);
};

bool IsUuid(std::string_view text);
// Removes the game's formatting codes ("§a", "§l").
std::string StripFormatCodes(std::string_view text);
// A folder name made from a pack or save name: no separators, no "..", no control characters,
// no leading dot or dash, at most 64 bytes of whole UTF-8 characters. May return "".
std::string SanitizeFolderName(std::string_view name);

}  // namespace Engine
