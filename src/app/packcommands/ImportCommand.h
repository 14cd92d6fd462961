// `quillfen import FILE...` and `quillfen check FILE...`: imports each file into the game's data
// folder (or, for check, says what the import would do and writes nothing there), one line per
// file with its outcome in words.
//
// Outcome lines go to `out`; a file that is not imported gets its line on `err`. Returns kExitOk
// when every file was imported or was installed already ("already installed, nothing changed"),
// kExitFailed when any failed; an empty file list prints a usage line on `err` and returns
// kExitUsage.
//
// Main thread (or any thread); blocks until all files are done.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gameplugin/GamePluginSettings.h"

struct ImportCommandOptions {
  bool dryRun = false;    // check: say what would happen, write nothing to the game's folder
  bool notify = false;    // also show the outcome in a desktop message
  bool progress = false;  // a progress line on `err` (meant for a terminal) for large files
  // The terminal cannot redraw a line (TERM=dumb): progress comes as plain lines, one a second.
  bool plainProgress = false;
  // No folder was given: a missing one is reported with every place the default was looked for.
  bool gameDirDefaulted = false;
  std::string nameEncoding;  // of unmarked zip names; chosen per archive when empty
};

int RunImportCommand(const std::vector<std::string>& files, const Engine::GamePluginSettings& settings, std::ostream& out,
                     std::ostream& err, const ImportCommandOptions& options = {});

