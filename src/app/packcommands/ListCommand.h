// `quillfen list [--json]`: what is installed in the game's folder, as columns or one JSON
// document. Main thread.
#pragma once

#include <iosfwd>

#include "platform/gameplugin/GamePluginSettings.h"

// Returns the exit status (ExitStatus).
int RunListCommand(const Engine::GamePluginSettings& settings, bool json, std::ostream& out);
