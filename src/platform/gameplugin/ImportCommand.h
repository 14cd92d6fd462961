// `quillfen import FILE...`: imports each file into the game's data folder and prints one line
// per file with its outcome in words.
//
// Returns 0 only when every file was imported. A file whose packs were all installed already
// counts as not imported (its line says "already installed"), so a script can tell that nothing
// changed; an empty file list prints a usage line and returns 2; any other outcome returns 1.
//
// Main thread (or any thread); blocks until all files are done.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/gameplugin/GamePluginSettings.h"

namespace Engine {

int RunImportCommand(const std::vector<std::string>& files, const GamePluginSettings& settings,
                     std::ostream& out);

}  // namespace Engine
