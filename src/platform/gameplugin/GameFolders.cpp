#include "platform/gameplugin/GameFolders.h"

#include <cstdlib>
#include <system_error>

#include "platform/fs/HomeDir.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

// Every packaging of the launcher keeps the game's folder at the same place below its XDG data
// folder; they differ in where that data folder is.
const fs::path kBelowDataHome = fs::path("mcpelauncher") / "games" / "com.mojang";

std::vector<fs::path> NativeDataHomes() {
  const fs::path localShare = fs::path(Fs::HomeDir()) / ".local" / "share";
  std::vector<fs::path> homes;
  // By the XDG base directory rules a relative XDG_DATA_HOME is ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/' && fs::path(xdg) != localShare)
    homes.push_back(xdg);
  homes.push_back(localShare);
  return homes;
}

// A Flatpak app keeps its XDG data folder in its own sandbox folder.
std::vector<fs::path> FlatpakDataHomes() {
  return {fs::path(Fs::HomeDir()) / ".var" / "app" / "io.mrarm.mcpelauncher" / "data"};
}

struct LauncherInstall {
  const char* how;  // for the reader of this table
  std::vector<fs::path> (*dataHomes)();
};

// One row per way the launcher is installed, most usual first.
constexpr LauncherInstall kLauncherInstalls[] = {
    {"from a distribution package or built from source", NativeDataHomes},
    {"from Flathub (io.mrarm.mcpelauncher)", FlatpakDataHomes},
};

}  // namespace

std::vector<fs::path> GameFolderCandidates() {
  std::vector<fs::path> out;
  for (const LauncherInstall& install : kLauncherInstalls)
    for (const fs::path& home : install.dataHomes()) out.push_back(home / kBelowDataHome);
  return out;
}

fs::path FindGameFolder(const std::vector<fs::path>& candidates) {
  for (const fs::path& p : candidates) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) return p;
  }
  return {};
}

std::string ListOfPlaces(const std::vector<fs::path>& places) {
  std::string out;
  for (size_t i = 0; i < places.size(); ++i) {
    if (i > 0) out += i + 1 == places.size() ? " and " : ", ";
    out += places[i].lexically_normal().string();
  }
  return out;
}

std::string MissingGameFolderMessage(const fs::path& gameDir, bool defaulted) {
  if (!defaulted) return "The game's data folder " + gameDir.string() + " does not exist";
  return "The game's data folder was not found; looked in " + ListOfPlaces(GameFolderCandidates()) +
         ". Is the game installed? Give its folder (com.mojang) with --game-dir DIR";
}

}  // namespace Engine
