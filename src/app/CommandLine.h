// The command line: commands, options, their defaults, the help pages and the version.
//
//   quillfen [OPTIONS]                 the app window
//   quillfen --headless --script FILE  the headless host
//   quillfen import|check|list|remove|enable|doctor|config ...   the pack commands
//
// Options take their value as "--opt value" or "--opt=value"; "--" ends the options. Each
// command accepts only the options that mean something to it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/gameplugin/PackVersion.h"
#include "platform/host/Log.h"
#include "platform/host/Math.h"

// Exit statuses, as documented in --help and the manual page.
enum ExitStatus { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

struct CommandLine {
  enum class Mode { Window, Headless, Import, Check, List, Remove, Enable, Doctor, Config, Complete, Help, Version };
  Mode mode = Mode::Window;
  Mode helpFor = Mode::Window;  // the page --help shows: the app's, or one command's

  std::string script;          // headless: file with commands, "-" for standard input
  std::string screenshotDir;   // headless: where "screenshot NAME" writes
  std::string dataDir;         // persistent data folder
  bool dataDirIsDefault = false;  // not given: found from XDG_DATA_HOME or HOME
  std::string gameDir;         // the game's data folder (com.mojang); empty: the default
  std::optional<Engine::PackVersion> gameVersion;  // none: unknown
  std::string nameEncoding;    // import, check: the encoding of unmarked zip names, as iconv names it
  std::string scene;           // scene file; default: <assets>/scene.json
  std::string assetsDir;       // default: found from the executable's own location
  std::string adsProfile;      // behaviour of the built-in test ad networks
  std::string systemLanguage;  // overrides the locale's language
  std::string configUrl;       // remote ad unit configuration
  std::string probeUrl;        // connectivity probe
  std::string logFile;
  std::optional<Engine::LogLevel> logLevel;  // empty: see EffectiveLogLevel
  double frameStep = 1.0 / 60.0;  // headless virtual frame duration
  int screenWidth = 1080, screenHeight = 1920;
  float dpi = 420;
  std::optional<Engine::Rect> safeArea;
  bool notify = false;  // import: also show the outcome in a desktop message
  bool json = false;    // list, doctor: JSON for scripts
  bool unset = false;   // config: forget the setting
  bool force = false;   // remove: even when another pack depends on it
  std::string world;    // enable: the world's name or folder
  // import/check: files; remove: names or uuids; enable: packs; doctor: packs (none: all);
  // config: the setting's name, then its value; complete (the shell completion's helper, not
  // in the help pages): what to offer.
  std::vector<std::string> operands;

  bool IsPackCommand() const;
  // The window logs warnings and errors only; the headless host keeps info lines, which
  // scenario scripts read; pack commands print their own outcome lines.
  Engine::LogLevel EffectiveLogLevel() const;
};

// Parses argv without argv[0]; on bad input throws std::invalid_argument with one line for the
// user. Touches no file: see CheckAppPaths.
CommandLine ParseCommandLine(const std::vector<std::string>& args);
// Checks the paths an app run depends on and makes the data folder; throws std::invalid_argument
// naming the option when one cannot be used (a script that is a folder, a data folder that is a
// file or cannot be made).
void CheckAppPaths(const CommandLine& options);

// The pack command that `args` (argv without argv[0]) names, wherever the options put it, or ""
// when it names none: the usage hint then points to that command's own page.
std::string CommandNamedIn(const std::vector<std::string>& args);

// The help page of the app (Mode::Window) or of one command.
std::string UsageText(CommandLine::Mode page = CommandLine::Mode::Window);
std::string VersionText();

// The documented defaults, resolved from the environment.
std::string DefaultDataDir();
