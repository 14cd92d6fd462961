// `quillfen complete packs|world-packs|worlds`: the names the bash completion offers after
// `remove`, `enable` and `--world`, one a line, sorted, each once. Not in the help pages: the
// completion script is its one user. Names that hold a control character (a line break would
// split one name in two) are left out. Main thread.
#pragma once

#include <iosfwd>
#include <string>

#include "platform/gameplugin/GamePluginSettings.h"
#include "platform/gameplugin/PackInventory.h"

int RunCompleteCommand(const Engine::GamePluginSettings& settings, const std::string& what, std::ostream& out,
                       const Engine::InventoryOptions& how = {});
