#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/fs/HomeDir.h"
#include "platform/gameplugin/PackVersion.h"
#include "platform/gameplugin/ZipNames.h"

#ifndef QF_VERSION
#error "QF_VERSION comes from the CMake project version"
#endif

namespace {

using Mode = CommandLine::Mode;
namespace fs = std::filesystem;

double ParseDouble(const std::string& flag, const std::string& text) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size())
    throw std::invalid_argument(fmt::format("{} needs a number, not '{}'", flag, text));
  return v;
}

std::vector<double> ParseList(const std::string& flag, const std::string& text, char sep, size_t n) {
  std::vector<double> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t at = text.find(sep, start);
    if (at == std::string::npos) at = text.size();
    out.push_back(ParseDouble(flag, text.substr(start, at - start)));
    start = at + 1;
  }
  if (out.size() != n) throw std::invalid_argument(fmt::format("{} has the wrong form: '{}'", flag, text));
  return out;
}

// Which commands accept an option.
enum : unsigned {
  kWindow = 1u << 0, kHeadless = 1u << 1, kImport = 1u << 2, kCheck = 1u << 3,
  kList = 1u << 4, kRemove = 1u << 5, kEnable = 1u << 6, kDoctor = 1u << 7, kConfig = 1u << 8,
  kComplete = 1u << 9,
  kApp = kWindow | kHeadless,
  kAll = kApp | kImport | kCheck | kList | kRemove | kEnable | kDoctor | kConfig | kComplete,
};

unsigned Bit(Mode mode) {
  switch (mode) {
    case Mode::Window: return kWindow;
    case Mode::Headless: return kHeadless;
    case Mode::Import: return kImport;
    case Mode::Check: return kCheck;
    case Mode::List: return kList;
    case Mode::Remove: return kRemove;
    case Mode::Enable: return kEnable;
    case Mode::Doctor: return kDoctor;
    case Mode::Config: return kConfig;
    case Mode::Complete: return kComplete;
    default: return 0;
  }
}

struct Command {
  const char* name;
  Mode mode;
};
constexpr Command kCommands[] = {
    {"import", Mode::Import}, {"check", Mode::Check},   {"list", Mode::List},
    {"remove", Mode::Remove}, {"enable", Mode::Enable}, {"doctor", Mode::Doctor},
    {"config", Mode::Config}, {"complete", Mode::Complete},
};

const char* CommandName(Mode mode) {
  for (const Command& c : kCommands)
    if (c.mode == mode) return c.name;
  return nullptr;
}

struct Option {
  const char* name;
  bool takesValue;
  unsigned commands;
  std::function<void(CommandLine&, const std::string& flag, const std::string& value)> apply;
};

template <std::string CommandLine::*field>
void Set(CommandLine& cl, const std::string& flag, const std::string& value) {
  if (value.empty()) throw std::invalid_argument(flag + " needs a value that is not empty");
  cl.*field = value;
}

const std::vector<Option>& Options() {
  static const std::vector<Option> options = {
      {"--data-dir", true, kAll, Set<&CommandLine::dataDir>},
      {"--game-dir", true, kAll, Set<&CommandLine::gameDir>},
      {"--game-version", true, kApp | kImport | kCheck | kDoctor,
       [](CommandLine& cl, const std::string& flag, const std::string& v) {
         cl.gameVersion = Engine::PackVersion::ParseGame(v);
         if (!cl.gameVersion)
           throw std::invalid_argument(flag + " is a version such as 1.21.80 or 1.21.80.3, not '" + v + "'");
       }},
      {"--name-encoding", true, kImport | kCheck,
       [](CommandLine& cl, const std::string& flag, const std::string& v) {
         std::optional<std::string> resolved = Engine::ZipNames::ResolveEncoding(v);
         if (!resolved)
           throw std::invalid_argument(flag + " is an encoding such as CP866, CP437 or GBK (iconv -l lists them), not '" +
                                       v + "'");
         cl.nameEncoding = *resolved;
       }},
      {"--log-level", true, kAll,
       [](CommandLine& cl, const std::string& flag, const std::string& v) {
         Engine::LogLevel level;
         if (!Engine::ParseLogLevel(v, level)) throw std::invalid_argument(flag + " is info, warning or error, not '" + v + "'");
         cl.logLevel = level;
       }},
      {"--log-file", true, kAll, Set<&CommandLine::logFile>},
      {"--headless", false, kApp, [](CommandLine& cl, const std::string&, const std::string&) { cl.mode = Mode::Headless; }},
      {"--script", true, kApp, Set<&CommandLine::script>},
      {"--screenshots", true, kApp, Set<&CommandLine::screenshotDir>},
      {"--scene", true, kApp, Set<&CommandLine::scene>},
      {"--assets", true, kApp, Set<&CommandLine::assetsDir>},
      {"--ads", true, kApp, Set<&CommandLine::adsProfile>},
      {"--system-language", true, kApp, Set<&CommandLine::systemLanguage>},
      {"--config-url", true, kApp, Set<&CommandLine::configUrl>},
      {"--probe-url", true, kApp, Set<&CommandLine::probeUrl>},
      {"--frame-step", true, kApp,
       [](CommandLine& cl, const std::string& flag, const std::string& v) {
         cl.frameStep = ParseDouble(flag, v);
         // Faster than a thousand frames a second, a script's waits would run for hours.
         if (!(cl.frameStep >= 0.001 && cl.frameStep <= 1)) throw std::invalid_argument(flag + " must be from 0.001 to 1");
       }},
      {"--screen", true, kApp,
       [](CommandLine& cl, const std::string& flag, const std::string& v) {
         auto wh = ParseList(flag, v, 'x', 2);
         if (!(wh[0] >= 1 && wh[1] >= 1 && wh[0] <= 16384 && wh[1] <= 16384)) throw std::invalid_argument(flag + " is out of range");
         cl.screenWidth = static_cast<int>(wh[0]);
         cl.screenHeight = static_cast<int>(wh[1]);
       }},
      {"--dpi", true, kApp,
       [](CommandLine& cl, const std::string& flag, const std::string& v) {
         double dpi = ParseDouble(flag, v);
         if (!(dpi >= 0 && dpi <= 10000)) throw std::invalid_argument(flag + " must be from 0 to 10000");
         cl.dpi = static_cast<float>(dpi);
       }},
      {"--safe-area", true, kApp,
       [](CommandLine& cl, const std::string& flag, const std::string& v) {
         auto r = ParseList(flag, v, ',', 4);
         cl.safeArea = Engine::Rect{static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]),
                                    static_cast<float>(r[3])};
       }},
      {"--notify", false, kImport, [](CommandLine& cl, const std::string&, const std::string&) { cl.notify = true; }},
      {"--json", false, kList | kDoctor, [](CommandLine& cl, const std::string&, const std::string&) { cl.json = true; }},
      {"--unset", false, kConfig, [](CommandLine& cl, const std::string&, const std::string&) { cl.unset = true; }},
      {"--force", false, kRemove, [](CommandLine& cl, const std::string&, const std::string&) { cl.force = true; }},
      {"--world", true, kEnable, Set<&CommandLine::world>},
  };
  return options;
}

const Option* FindOption(const std::string& name) {
  for (const Option& o : Options())
    if (name == o.name) return &o;
  return nullptr;
}

std::string Describe(Mode mode) {
  const char* name = CommandName(mode);
  return name ? fmt::format("'quillfen {}'", name) : std::string("the app");
}

}  // namespace

bool CommandLine::IsPackCommand() const { return CommandName(mode) != nullptr; }

Engine::LogLevel CommandLine::EffectiveLogLevel() const {
  if (logLevel) return *logLevel;
  return mode == Mode::Headless ? Engine::LogLevel::Info : Engine::LogLevel::Warning;
}

std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/quillfen";
  return Engine::Fs::HomeDir() + "/.local/share/quillfen";
}

std::string VersionText() { return fmt::format("quillfen {}\n", QF_VERSION); }

namespace {

constexpr const char* kExitStatusText = R"(
Exit status:
  0  success
  1  failure: a file was not imported, a pack not removed or enabled, the game's data
     folder not found, a script failed, the scene did not load, the output could not be
     written ("write error")
  2  bad usage: an unknown command or option, a bad value, a script or data folder that
     cannot be used; "quillfen COMMAND --help" shows the page the hint names
)";

constexpr const char* kGameDirText =
    R"(  --game-dir DIR           the game's data folder, com.mojang (default: the one set with
                           "quillfen config game-dir", else the first that exists of
                           $XDG_DATA_HOME/mcpelauncher/games/com.mojang and the Flatpak
                           launcher's ~/.var/app/io.mrarm.mcpelauncher/data/mcpelauncher/...)
)";

const std::string kPackOptionsText = std::string(kGameDirText) + R"(  --log-level LEVEL        info, warning or error (default: warning)
  --log-file FILE          also append the log to FILE
  --help                   show this text
)";

constexpr const char* kNameEncodingText =
    R"(  --name-encoding NAME     the encoding of names in archives that do not say theirs (CP866,
                           GBK, CP437...); default: UTF-8 where the names are valid UTF-8, else
                           the DOS code page under which the pack's JSON finds its files, else the
                           one the system's language suggests (the outcome says which)
)";

constexpr const char* kGameVersionText =
    R"(  --game-version VERSION   the game's version, as the game or its launcher shows it (1.21.80,
                           1.21.80.3; the fourth number does not count); default: unknown, since
                           the launcher records it nowhere readable: a pack for a newer game is
                           imported with a warning)
)";

// The headless host's script language, on the app's page.
constexpr const char* kScriptCommandsText = R"(Script commands, one a line (a line whose first word starts with "#" is a comment; "quotes" keep
spaces in one argument):
  wait SECONDS          run frames for this much virtual time (at most 10000000)
  frames N              run N frames
  tap PATH              press and release at the centre of the object's rectangle
  drag PATH DX DY       press there, move by DX, DY pixels (y up) and release
  fingers N             keep N fingers on the screen (0 to lift them)
  back                  press the back key
  key NAME              press a key: Tab, Shift+Tab, Return, space, Up, Down, Left, Right,
                        Home, End, PageUp, PageDown or Escape (the back key)
  expect-active PATH    fail unless the object is active in the hierarchy
  expect-inactive PATH  fail unless it is not
  expect-text PATH TEXT fail unless the object's text is exactly TEXT
  expect-focus PATH     fail unless the focus ring is on the object ("none": on nothing)
  screenshot NAME       write the current frame to DIR/NAME.png (see --screenshots)
  dump-tree             print the object tree
  dump-prefs            print the stored preferences
  drop PATH...          import the files as if dropped on the window (runs no frame)
  chooser-answer FOLDER the folder chooser's next answer ("cancel" for a cancel)
PATH is an object's name, optionally after names of its ancestors (menu/okBtn: okBtn below menu,
at any depth). A missing or ambiguous PATH, or a failed expectation, stops with exit status 1.

)";

// One help page per command; the app's page lists them all.
std::string ImportPage() {
  return std::string(R"(Usage: quillfen import [OPTIONS] FILE...

Imports add-on packs into the game's data folder: .mcpack, .mcaddon, .mcworld and .mctemplate
files, or a folder holding packs or a world. Packs (a folder with manifest.json) and worlds (a
folder with level.dat) are found at any depth, also inside the archives a file holds; what
belongs to neither (screenshots, instructions, read-me files) is left out, and a pack or world
inside another pack is refused. The files of one command are one set: a pack's dependencies may
come from any of them, in any order, and all their packs go into the game's folder together: a
kill at any moment leaves all of them or none.

Prints one line per file with its outcome; failures go to standard error. A pack that is
installed already at the same version counts as success ("already installed"); a newer version
replaces the installed one. Warnings (on standard error, without failing) name a pack whose
dependency is neither among the files nor installed (it is imported all the same; the game asks
for it when a world turns the pack on), an installed newer version that is kept in place of the
file's older one while the rest goes in, and a pack for a newer game while the game's version is
unknown. Packs larger than a few MB show a progress line when standard error is a terminal (plain lines, one a second, with TERM=dumb).

Options:
  --notify                 also show the outcome in a desktop message, one line per file (a
                           notification, else a message box)
)") + kGameVersionText + kNameEncodingText + kPackOptionsText + kExitStatusText;
}

std::string CheckPage() {
  return std::string(R"(Usage: quillfen check [OPTIONS] FILE...

Says for each file everything an import of the same files would say (what it holds, where each
pack would go, what it would replace or keep, its warnings, why it would be refused), and
writes nothing.

Options:
)") + kGameVersionText + kNameEncodingText + kPackOptionsText + kExitStatusText;
}

std::string ListPage() {
  return std::string(R"(Usage: quillfen list [OPTIONS]

Lists what is installed in the game's data folder: behaviour packs, resource packs, skin packs,
world templates and worlds, with name, version, uuid, kind and folder. Packs in the game's
development folders are marked as such; a pack folder whose manifest.json cannot be read
is listed as damaged, with the reason, and can be removed by its folder name. While an import
or another change runs in the folder, it waits for it; a change that a killed command left half
done is first completed, or taken back.

Options:
  --json                   one JSON document for scripts (see the manual page):
                           {"schemaVersion": 2, "gameDir", "packs": [{"name", "version",
                           "uuid", "kind", "development", "damage", "folder"}, ...]};
                           kind is behavior, resource, skin, template or world
)") + kPackOptionsText + kExitStatusText;
}

std::string RemovePage() {
  return std::string(R"(Usage: quillfen remove [OPTIONS] NAME|UUID...

Removes installed packs, each named by its uuid, its folder or its name (a damaged pack by its
folder; a folder whose name is another pack's name as list shows it: resource_packs/NAME). The packs named are moved out of the game's sight in one step and then deleted: a kill
at any moment leaves all of them or none. A pack that another installed pack depends on, or that
a world has on, is refused unless --force is given (or another copy of it stays installed).

Options:
  --force                  remove it even when other packs depend on it or worlds have it on
)") + kPackOptionsText + kExitStatusText;
}

std::string EnablePage() {
  return std::string(R"(Usage: quillfen enable [OPTIONS] --world NAME PACK...

Turns installed packs on in a world: adds them, and the packs they depend on, to the world's
world_behavior_packs.json and world_resource_packs.json. Entries already there are kept; a pack
enabled already is left as it is. The two files are replaced in one step, so a world never
names a pack without the packs it needs; a damaged file is refused, not overwritten. PACK is a uuid, a folder or a name, as "quillfen list" shows them.

Options:
  --world NAME             the world, by its name (levelname.txt) or its folder
)") + kPackOptionsText + kExitStatusText;
}

std::string DoctorPage() {
  return std::string(R"(Usage: quillfen doctor [OPTIONS] [NAME|UUID...]

Says why a pack may not show up in the game: checks every installed pack and world (or the
ones named) and prints each problem with its code and what to do:
  missing-dependency   a pack it needs is not installed
  not-on-in-any-world  a behaviour pack that no world has on
  duplicate-uuid       two installed copies: the game loads one of them
  wrong-folder         a behaviour pack in resource_packs, or the other way
  damaged              its manifest.json (a world's level.dat) cannot be read, with the reason
  needs-newer-game     its min_engine_version is above the game's version
  needs-experiment     a beta script module in a world without the Beta APIs experiment
  two-game-folders     both launchers' game folders exist and the pack is in only one
Exit status 0 when nothing was found, 1 otherwise. Reads worlds' files; writes nothing.

Options:
  --json                   one JSON document for scripts: {"schemaVersion": 1, "gameDir",
                           "packs": [{"name", "kind", "development", "folder", "uuid",
                           "status", "problems": [{"code", "advice", "subject"}]}]}
)") + kGameVersionText + kPackOptionsText + kExitStatusText;
}

std::string ConfigPage() {
  return std::string(R"(Usage: quillfen config [OPTIONS] game-dir [DIR]

Shows or sets a setting kept in the app's preferences (in the data folder):
  game-dir DIR             the game's data folder (com.mojang) that the window and the pack
                           commands use when --game-dir is not given
Without DIR, prints the setting (or says it is not set and which folder is used instead).

Options:
  --unset                  forget the setting: the default places are used again
  --data-dir DIR           persistent data folder (default: $XDG_DATA_HOME/quillfen,
                           else ~/.local/share/quillfen)
)") + kPackOptionsText + kExitStatusText;
}

std::string AppPage() {
  return std::string(R"(Usage:
  quillfen [OPTIONS]                          open the app window
  quillfen --headless --script FILE [OPTIONS] run without a window and execute a script
  quillfen import [OPTIONS] FILE...           import add-on packs into the game's folder
  quillfen check [OPTIONS] FILE...            say what an import would do, writing nothing
  quillfen list [--json]                      list the installed packs and worlds
  quillfen remove [--force] NAME|UUID...      remove installed packs
  quillfen enable --world NAME PACK...        turn installed packs on in a world
  quillfen doctor [--json] [NAME|UUID...]     say why packs may not show up in the game
  quillfen config game-dir [DIR]              show or set the game folder to use
"quillfen COMMAND --help" shows the page of one command.

)") + kScriptCommandsText + R"(Options (as "--opt VALUE" or "--opt=VALUE"):
  --headless               run on a virtual clock without a window (needs --script)
  --script FILE            the script to run ("-" reads standard input)
  --screenshots DIR        folder for screenshots (default: screenshots)
  --data-dir DIR           persistent data folder (default: $XDG_DATA_HOME/quillfen,
                           else ~/.local/share/quillfen)
)" + kGameDirText + kGameVersionText + R"(  --scene FILE             scene file (default: ASSETS/scene.json)
  --assets DIR             assets folder (default: found from the executable's location)
  --ads PROFILE            the built-in test ad networks: fill (default), nofill, slow, offline
  --system-language NAME   the device language (default: from LC_ALL, LC_MESSAGES
                           or LANG), e.g. Russian
  --config-url URL         address of the remote ad unit configuration (default: none)
  --probe-url HOST         host of the connectivity probe (default: none, the app counts as offline)
  --log-level LEVEL        info, warning or error (default: warning in the window, info headless)
  --log-file FILE          also append the log to FILE
  --frame-step SECONDS     headless frame duration, 0.001 to 1 (default: 1/60)
  --screen WxH             headless screen size in pixels (default: 1080x1920)
  --dpi N                  headless screen density (default: 420)
  --safe-area X,Y,W,H      headless safe area in pixels, origin lower-left (default: whole screen)
  --help                   show this text
  --version                show the version
)" + kExitStatusText;
}

}  // namespace

std::string UsageText(Mode page) {
  switch (page) {
    case Mode::Import: return ImportPage();
    case Mode::Check: return CheckPage();
    case Mode::List: return ListPage();
    case Mode::Remove: return RemovePage();
    case Mode::Enable: return EnablePage();
    case Mode::Doctor: return DoctorPage();
    case Mode::Config: return ConfigPage();
    default: return AppPage();
  }
}

namespace {

// The command is the first word that is neither an option nor an option's value, so common
// options may come before it ("quillfen --game-dir=DIR list"): it is moved to the front.
std::vector<std::string> CommandFirst(std::vector<std::string> args) {
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (a == "--") break;
    if (a.size() > 1 && a[0] == '-') {
      const Option* o = FindOption(a);
      if (o && o->takesValue) ++k;
      continue;
    }
    if (k > 0) std::rotate(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(k), args.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    break;
  }
  return args;
}

// "quillfen help [COMMAND]", as many tools have it.
CommandLine HelpCommand(const std::vector<std::string>& args) {
  CommandLine cl;
  cl.mode = Mode::Help;
  if (args.size() > 2) throw std::invalid_argument("help takes at most one COMMAND");
  if (args.size() == 2) {
    for (const Command& c : kCommands)
      if (args[1] == c.name) cl.helpFor = c.mode;
    if (cl.helpFor == Mode::Window) throw std::invalid_argument("unknown command '" + args[1] + "'");
  }
  return cl;
}

// Sets cl.mode from the first word; returns how many words it took (0 or 1).
size_t TakeCommand(const std::vector<std::string>& args, CommandLine& cl) {
  if (args.empty()) return 0;
  for (const Command& c : kCommands)
    if (args[0] == c.name) {
      cl.mode = c.mode;
      return 1;
    }
  if (!args[0].empty() && args[0][0] != '-') throw std::invalid_argument("unknown command '" + args[0] + "'");
  return 0;
}

// One option at args[i] (its value too, when separate: i moves past it).
void ApplyOption(const std::vector<std::string>& args, size_t& i, Mode command, CommandLine& cl) {
  const std::string& a = args[i];
  std::string name = a, value;
  size_t eq = a.find('=');
  bool inlineValue = a.starts_with("--") && eq != std::string::npos;
  if (inlineValue) {
    name = a.substr(0, eq);
    value = a.substr(eq + 1);
  }
  const Option* option = FindOption(name);
  if (!option) throw std::invalid_argument("unknown option '" + name + "'");
  if (!(option->commands & Bit(command)))
    throw std::invalid_argument(fmt::format("{} is not an option of {}", name, Describe(command)));
  if (!option->takesValue && inlineValue) throw std::invalid_argument(name + " takes no value");
  if (option->takesValue && !inlineValue) {
    if (i + 1 >= args.size()) throw std::invalid_argument(name + " needs a value");
    value = args[++i];
  }
  option->apply(cl, name, value);
}

// What each command cannot run without.
void CheckRequired(const CommandLine& cl) {
  switch (cl.mode) {
    case Mode::Import:
    case Mode::Check:
      if (cl.operands.empty()) throw std::invalid_argument(fmt::format("{} needs at least one FILE", CommandName(cl.mode)));
      break;
    case Mode::Remove:
      if (cl.operands.empty()) throw std::invalid_argument("remove needs at least one NAME or UUID");
      break;
    case Mode::Enable:
      if (cl.world.empty()) throw std::invalid_argument("enable needs --world NAME");
      if (cl.operands.empty()) throw std::invalid_argument("enable needs at least one PACK");
      break;
    case Mode::Config:
      if (cl.operands.empty()) throw std::invalid_argument("config needs a setting: game-dir");
      if (cl.operands[0] != "game-dir") throw std::invalid_argument("unknown setting '" + cl.operands[0] + "'; the one setting is game-dir");
      if (cl.operands.size() > 2) throw std::invalid_argument("config game-dir takes one DIR");
      if (cl.unset && cl.operands.size() > 1) throw std::invalid_argument("--unset takes no DIR");
      if (cl.operands.size() == 2 && cl.operands[1].empty()) throw std::invalid_argument("config game-dir needs a DIR that is not empty");
      break;
    case Mode::Complete:
      if (cl.operands.size() != 1) throw std::invalid_argument("complete takes one of packs, world-packs, worlds");
      break;
    case Mode::Headless:
      if (cl.script.empty()) throw std::invalid_argument("--headless needs --script FILE");
      break;
    case Mode::Window:
      if (!cl.script.empty()) throw std::invalid_argument("--script needs --headless");
      break;
    default: break;
  }
}

void ApplyDefaults(CommandLine& cl) {
  if (cl.dataDir.empty()) {
    cl.dataDir = DefaultDataDir();
    cl.dataDirIsDefault = true;
  }
  if (cl.screenshotDir.empty()) cl.screenshotDir = "screenshots";
}

}  // namespace

std::string CommandNamedIn(const std::vector<std::string>& args) {
  const std::vector<std::string> first = CommandFirst(args);
  if (first.empty()) return {};
  for (const Command& c : kCommands)
    if (first[0] == c.name) return c.name;
  return {};
}

CommandLine ParseCommandLine(const std::vector<std::string>& given) {
  const std::vector<std::string> args = CommandFirst(given);
  if (!args.empty() && args[0] == "help") return HelpCommand(args);
  CommandLine cl;
  size_t i = TakeCommand(args, cl);
  const Mode command = cl.mode;
  const bool takesOperands = cl.IsPackCommand() && command != Mode::List;
  bool optionsEnded = false;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
      if (!takesOperands) throw std::invalid_argument("unexpected argument '" + a + "'");
      cl.operands.push_back(a);
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "--help" || a == "-h") {
      CommandLine only;
      only.mode = Mode::Help;
      only.helpFor = command;
      return only;
    } else if (a == "--version") {
      CommandLine only;
      only.mode = Mode::Version;
      return only;
    } else {
      ApplyOption(args, i, command, cl);
    }
  }
  CheckRequired(cl);
  ApplyDefaults(cl);
  return cl;
}

void CheckAppPaths(const CommandLine& options) {
  std::error_code ec;
  if (options.mode == Mode::Headless && options.script != "-") {
    fs::file_status st = fs::status(options.script, ec);
    if (fs::is_directory(st)) throw std::invalid_argument("--script: '" + options.script + "' is a folder, not a script");
    if (!fs::exists(st)) throw std::invalid_argument("--script: '" + options.script + "' does not exist");
  }
  // A folder the user never named is said to come from the environment, with the way out.
  const auto dataDirProblem = [&](const std::string& problem) {
    if (!options.dataDirIsDefault) return std::invalid_argument("--data-dir: " + problem);
    const char* from = std::getenv("XDG_DATA_HOME") && *std::getenv("XDG_DATA_HOME") == '/' ? "XDG_DATA_HOME" : "HOME";
    return std::invalid_argument(fmt::format("the data folder, found from ${}: {}; --data-dir DIR chooses another", from, problem));
  };
  fs::file_status data = fs::status(options.dataDir, ec);
  if (fs::exists(data) && !fs::is_directory(data)) throw dataDirProblem("'" + options.dataDir + "' is not a folder");
  if (!fs::exists(data)) {
    fs::create_directories(options.dataDir, ec);
    if (ec) throw dataDirProblem("cannot make the folder '" + options.dataDir + "': " + ec.message());
  }
}
