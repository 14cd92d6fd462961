// `quillfen config game-dir [DIR]` and `quillfen config --unset game-dir`: the game folder kept in
// the app's preferences, which the window and the pack commands use when --game-dir is not
// given. Main thread.
#pragma once

#include <iosfwd>

#include "app/CommandLine.h"

int RunConfigCommand(const CommandLine& options, std::ostream& out, std::ostream& err);
