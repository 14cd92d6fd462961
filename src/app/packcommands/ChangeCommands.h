// `quillfen remove [--force] NAME|UUID...` and `quillfen enable --world NAME PACK...`: the
// changes to the game's folder other than imports, one outcome line per pack. Main thread.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/gameplugin/GamePluginSettings.h"
#include "platform/gameplugin/PackInventory.h"

// Each returns the exit status (ExitStatus); failures go to `err`.
int RunRemoveCommand(const Engine::GamePluginSettings& settings, const std::vector<std::string>& queries, bool force,
                     std::ostream& out, std::ostream& err, const Engine::InventoryOptions& how = {});
int RunEnableCommand(const Engine::GamePluginSettings& settings, const std::string& world,
                     const std::vector<std::string>& queries, std::ostream& out, std::ostream& err,
                     const Engine::InventoryOptions& how = {});
