// `quillfen list [--json]`: what is installed in the game's folder, as columns or one JSON
// document. A change running in the folder is waited for, and one a killed process left is
// completed or undone first, so the list never shows half of one. Main thread.
#pragma once

#include <iosfwd>

#include "platform/gameplugin/GamePluginSettings.h"
#include "platform/gameplugin/PackInventory.h"

// The version of the JSON document's layout; raised when a field changes meaning or goes.
inline constexpr int kListSchemaVersion = 2;

// Returns the exit status (ExitStatus).
int RunListCommand(const Engine::GamePluginSettings& settings, bool json, std::ostream& out, std::ostream& err,
                   const Engine::InventoryOptions& how = {});
