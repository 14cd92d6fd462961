// The pack commands of the front: import, check, list, remove and enable, on the game folder the
// command line names (or the default one). They print; the game plugin under them does not.
//
//   ImportCommand.*   import and check
//   ListCommand.*     list
//   ChangeCommands.*  remove and enable
//   PackCommandSupport.*  the missing game folder and the "waiting" line, said once for all
//
// Main thread.
#pragma once

#include <iosfwd>

#include "app/CommandLine.h"

// Returns the exit status (ExitStatus); outcome lines go to `out`, failures to `err`.
int RunPackCommand(const CommandLine& options, std::ostream& out, std::ostream& err);
