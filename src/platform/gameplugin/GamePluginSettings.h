// Settings of the desktop game plugin, the pack importer and the content opener.
//
// A plain value; copy it into each object that needs it. The defaults are what a user without
// flags gets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/gameplugin/PackVersion.h"

namespace Engine {

struct ImportLimits {
  std::uint64_t maxEntries = 100'000;
  std::uint64_t maxTotalBytes = 4ull << 30;  // everything written, counted while writing
  // An import may write at most maxRatio times the size of the file, but always ratioFloorBytes:
  // small files full of flat colours (a 0.5 MiB pack of 320 MiB of textures) are normal; only
  // expansions past a size no pack has are bombs. The game disk's free space bounds it too.
  std::uint64_t maxRatio = 100;
  std::uint64_t ratioFloorBytes = 1ull << 30;
};

struct GamePluginSettings {
  // The game's data folder, named com.mojang. See DefaultGameDir.
  std::filesystem::path gameDir = DefaultGameDir();
  // The game's version, when it was found or set. Packs whose min_engine_version is above a known
  // version are refused; with the version unknown they are imported with a warning.
  std::optional<PackVersion> gameVersion;
  // Started with the file's path as its one argument; looked up on PATH unless it has a slash.
  std::string openerProgram = "xdg-open";
  // Headless runs log what they would open or start instead of starting programs.
  bool headless = false;
  ImportLimits limits;

  // The first game folder of GameFolders.h that exists; if none does, the first of them, so the
  // plugin reports the game as not installed until it appears.
  static std::filesystem::path DefaultGameDir();
};

}  // namespace Engine
