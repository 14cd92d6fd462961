// Where the game's data folder (com.mojang) may be on this desktop. GameFolders.cpp holds the
// table, one row per way the game's launcher is installed: add a row there for another
// packaging of the launcher.
//
// Any thread; reads the environment and the file system, writes nothing.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Engine {

// The places, most usual first: $XDG_DATA_HOME/mcpelauncher/games/com.mojang (XDG_DATA_HOME
// defaults to ~/.local/share; when it is set elsewhere ~/.local/share is tried after it), then
// the Flatpak build's ~/.var/app/io.mrarm.mcpelauncher/data/mcpelauncher/games/com.mojang.
std::vector<std::filesystem::path> GameFolderCandidates();
// The first candidate that is a folder, or empty.
std::filesystem::path FindGameFolder(const std::vector<std::filesystem::path>& candidates);

// What to tell a user whose game folder `gameDir` is not there: with `defaulted` (no --game-dir),
// every place tried and how to name the folder; else that the given folder does not exist.
std::string MissingGameFolderMessage(const std::filesystem::path& gameDir, bool defaulted);
// "A, B and C", for messages that say where something was looked for.
std::string ListOfPlaces(const std::vector<std::filesystem::path>& places);

}  // namespace Engine
