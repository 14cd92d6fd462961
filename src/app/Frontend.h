// What the lean front (`quillfen`) and the app program (`quillfen-app`) share at start-up: where
// the programs and the assets are, the console log, and the game plugin's settings.
//
// The front handles --help, --version and the pack commands itself and links no window, audio,
// network or font library; for the window and the headless host it runs the app program in its
// place (exec), which is found beside it in the build tree or under <prefix>/lib/quillfen when
// installed.
//
// Main thread, at start-up.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/gameplugin/GamePluginSettings.h"

// This process's executable, from /proc/self/exe (argv0 only when that cannot be read).
std::filesystem::path ExecutablePath(const char* argv0);
// The places the app program may be, for an executable in `exeDir`, in the order tried.
std::vector<std::filesystem::path> AppProgramCandidates(const std::filesystem::path& exeDir);
// The places the assets folder may be, for an executable in `exeDir`, in the order tried.
std::vector<std::filesystem::path> AssetsCandidates(const std::filesystem::path& exeDir);
// The first candidate that exists (as a file or a folder, as asked), or empty.
std::filesystem::path FirstExisting(const std::vector<std::filesystem::path>& candidates, bool folder);

// Sets the level and adds the console sink (control characters escaped) and the --log-file
// sink. Returns false, with a message on standard error, when the log file cannot be opened.
bool SetUpLog(const CommandLine& options, bool withTime);

// Prints the help page or the version to standard output when that is what was asked for.
bool PrintHelpOrVersion(const CommandLine& options);

// Prints "quillfen: MESSAGE" and the hint to standard error, "Try 'quillfen COMMAND --help'."
// for a pack command, else "Try 'quillfen --help'."; returns kExitUsage.
int UsageError(const std::string& message, const std::string& command = {});

// Flushes and closes standard output, as GNU tools do before they exit: a full disk shows only
// there, and a script writing `quillfen list --json > f` must not get a cut file and success.
// Returns `status`, or kExitFailed after "quillfen: write error[: REASON]" on standard error
// when the output was not all written.
int FinishOutput(int status);

// The game plugin's settings from the command line: --game-dir or the first game folder that
// exists; --game-version, else an unknown version.
Engine::GamePluginSettings PluginSettingsFrom(const CommandLine& options);
