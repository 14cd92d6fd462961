// The built programs run as a user runs them: the command line's forms, its bad inputs with their
// messages and exit statuses, and which libraries the lean front loads.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestArchives.h"
#include "app/CommandLine.h"
#include "platform/text/TerminalText.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs the front with `args` (no shell), standard output and error kept apart; standard output
// goes to `stdoutPath` instead when one is given (its contents are then not read).
Outcome RunFront(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                 const char* stdoutPath = nullptr) {
  QfTest::TempDir tmp;
  fs::path outFile = stdoutPath ? fs::path(stdoutPath) : tmp.Path() / "out", errFile = tmp.Path() / "err";
  std::vector<std::string> argv = {QF_APP_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  std::vector<std::string> envStrings;
  // A variable given in `env` replaces the test's own, which getenv would otherwise find first.
  const auto overridden = [&env](std::string_view entry) {
    const std::string_view key = entry.substr(0, entry.find('='));
    return std::any_of(env.begin(), env.end(), [key](const std::string& e) { return e.starts_with(std::string(key) + "="); });
  };
  for (char** e = environ; *e; ++e)
    if (!overridden(*e)) envStrings.emplace_back(*e);
  envStrings.insert(envStrings.end(), env.begin(), env.end());
  std::vector<char*> cenv;
  for (auto& e : envStrings) cenv.push_back(e.data());
  cenv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  Outcome r;
  if (posix_spawn(&pid, cargv[0], &files, nullptr, cargv.data(), cenv.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&files);
  if (!stdoutPath) r.out = QfTest::ReadBytes(outFile);
  r.err = QfTest::ReadBytes(errFile);
  return r;
}

std::string Fixture(const std::string& rel) { return std::string(QF_SOURCE_DIR) + "/tests/fixtures/" + rel; }

TEST(Frontend, BadInputsExitTwoWithOneLineOnStandardError) {
  QfTest::TempDir tmp;
  const std::string file = (tmp.Path() / "plain-file").string();
  QfTest::WriteBytes(file, "x");
  const std::string scene = Fixture("scenes/example.json");
  struct Case {
    std::vector<std::string> args;
    std::string message;
    std::vector<std::string> env = {};
    std::string page = "";  // the command whose page the hint names
  };
  const std::vector<Case> cases = {
      {{"--headless", "--script", tmp.Path().string()}, "--script: '" + tmp.Path().string() + "' is a folder, not a script"},
      {{"--headless", "--script", file, "--data-dir", file}, "--data-dir: '" + file + "' is not a folder"},
      {{"--headless", "--script", file, "--data-dir=" + file + "/sub"}, "--data-dir: cannot make the folder '" + file + "/sub': Not a directory"},
      {{"--headless", "--script", file + ".missing"}, "--script: '" + file + ".missing' does not exist"},
      {{"--headless", "--script", file},
       "the data folder, found from $XDG_DATA_HOME: cannot make the folder '" + file +
           "/quillfen': Not a directory; --data-dir DIR chooses another",
       {"XDG_DATA_HOME=" + file}},
      {{"--headless", "--script", file, "--scene", scene, "--system-language", "\x1b]0;owned\x07"},
       "--system-language: unknown language '\\e]0;owned\\x07'"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"import", "--screen", "10x10", "a.mcpack"}, "--screen is not an option of 'quillfen import'", {}, "import"},
      {{"list", "--json=yes"}, "--json takes no value", {}, "list"},
      {{"--game-dir=g", "list", "extra"}, "unexpected argument 'extra'", {}, "list"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"enable", "Solo"}, "enable needs --world NAME", {}, "enable"},
      {{"check"}, "check needs at least one FILE", {}, "check"},
      {{"--game-version", "new"}, "--game-version is a version such as 1.21.80 or 1.21.80.3, not 'new'"},
      {{"import", "--name-encoding", "klingon", "a.mcpack"},
       "--name-encoding is an encoding such as CP866, CP437 or GBK (iconv -l lists them), not 'klingon'", {}, "import"},
  };
  for (const Case& c : cases) {
    Outcome r = RunFront(c.args, c.env);
    EXPECT_EQ(r.status, 2) << c.message;
    const std::string page = c.page.empty() ? "" : c.page + " ";
    EXPECT_EQ(r.err, "quillfen: " + c.message + "\nTry 'quillfen " + page + "--help'.\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST(Frontend, AScriptThatWaitsTooLongStopsAtOnceWithItsLine) {
  QfTest::TempDir tmp;
  fs::path script = tmp.Path() / "long.txt";
  QfTest::WriteBytes(script, "# a typo\nwait 1e308\n");
  fs::path escape = tmp.Path() / "escape.txt";
  QfTest::WriteBytes(escape, "tap \"\x1b[2Jgone\"\n");
  Outcome r = RunFront({"--headless", "--data-dir", (tmp.Path() / "data").string(), "--scene",
                    Fixture("scenes/example.json"), "--script", script.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr(script.string() + ":2: SECONDS must be at most 10000000"));
  Outcome e = RunFront({"--headless", "--data-dir", (tmp.Path() / "data").string(), "--scene",
                        Fixture("scenes/example.json"), "--script", escape.string()});
  EXPECT_EQ(e.status, 1);
  EXPECT_THAT(e.err, HasSubstr(escape.string() + ":1: no object matches PATH '\\e[2Jgone'"));
}

TEST(Frontend, HelpPagesVersionAndExitStatuses) {
  Outcome help = RunFront({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("Exit status:\n  0  success\n  1  failure"));
  EXPECT_THAT(help.out, HasSubstr("expect-inactive PATH"));
  for (const char* command : {"import", "check", "list", "remove", "enable"}) {
    Outcome page = RunFront({command, "--help"});
    EXPECT_EQ(page.status, 0);
    EXPECT_THAT(page.out, ::testing::StartsWith(std::string("Usage: quillfen ") + command)) << command;
    EXPECT_THAT(page.out, HasSubstr("Exit status:")) << command;
    EXPECT_EQ(RunFront({"help", command}).out, page.out);
  }
  Outcome version = RunFront({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, VersionText());
  EXPECT_THAT(version.out, ::testing::MatchesRegex("quillfen [0-9]+\\.[0-9]+\\.[0-9]+\n"));
}

// As GNU tools do: output that could not be written (a full disk here) is an error, never a
// cut file and success.
TEST(Frontend, EveryCommandThatCannotWriteItsOutputSaysSoAndExitsOne) {
  QfTest::TempDir tmp;
  const std::string game = (tmp.Path() / "com.mojang").string();
  fs::create_directories(game);
  QfTest::ManifestFields f;
  f.name = "Lantern";
  const fs::path pack = tmp.Path() / "lantern.mcpack";
  QfTest::WriteBytes(pack, QfTest::MakeZip({{"manifest.json", QfTest::Manifest(f)}}));
  const fs::path script = tmp.Path() / "dump.txt";
  QfTest::WriteBytes(script, "dump-tree\n");
  const std::vector<std::vector<std::string>> commands = {
      {"--version"},
      {"--help"},
      {"import", "--help"},
      {"import", "--game-dir", game, pack.string()},
      {"list", "--game-dir", game},
      {"list", "--json", "--game-dir", game},
      {"--headless", "--scene", Fixture("scenes/example.json"), "--data-dir", (tmp.Path() / "data").string(), "--script",
       script.string()},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(::testing::PrintToString(args));
    Outcome full = RunFront(args, {}, "/dev/full");
    EXPECT_EQ(full.status, 1);
    // The reason is known when the last flush fails, not when an earlier write did (as in GNU tools).
    EXPECT_THAT(full.err, ::testing::ContainsRegex("quillfen: write error(: No space left on device)?\n$"));
    Outcome fine = RunFront(args);
    EXPECT_EQ(fine.status, 0) << fine.err;
    EXPECT_THAT(fine.err, Not(HasSubstr("write error")));
  }
}

TEST(Frontend, PackCommandsLoadNoWindowAudioNetworkOrFontLibrary) {
  QfTest::TempDir tmp;
  fs::create_directories(tmp.Path() / "com.mojang");
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--version"}, {"--help"}, {"list", "--game-dir", (tmp.Path() / "com.mojang").string()},
           {"import", "--game-dir", (tmp.Path() / "com.mojang").string(), "missing.mcpack"}}) {
    Outcome r = RunFront(args, {"LD_DEBUG=libs"});
    EXPECT_THAT(r.err, HasSubstr("calling init: ")) << args[0] << ": LD_DEBUG shows the libraries";
    for (const char* lib : {"libSDL2", "libcurl", "libfontconfig", "libfreetype", "libasound"})
      EXPECT_THAT(r.err, Not(HasSubstr(lib))) << args[0] << " loads " << lib;
  }
}

// The HTTP client, the sound mixer and the decoders of formats other than PNG open their
// libraries when first used; a run that uses none of them (no request, no sound, PNG pictures)
// loads none.
TEST(Frontend, TheAppStartsWithoutTheLibrariesOfWhatItDoesNotUse) {
  QfTest::TempDir tmp;
  const fs::path script = tmp.Path() / "frames.txt";
  QfTest::WriteBytes(script, "wait 1\n");
  Outcome r = RunFront({"--headless", "--data-dir", (tmp.Path() / "data").string(), "--game-dir", tmp.Path().string(),
                        "--script", script.string()},
                       {"LD_DEBUG=libs"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("quillfen-app")) << "LD_DEBUG follows the app program";
  // A library that is loaded gets its initialisers called; a look whether it is (RTLD_NOLOAD) is
  // in the log too, but loads nothing.
  for (const char* lib : {"libcurl", "libSDL2_mixer", "libSDL2_image"})
    EXPECT_THAT(r.err, Not(::testing::ContainsRegex(std::string("calling init: [^\n]*") + lib)))
        << "the app loads " << lib << " without using it";
}

TEST(Frontend, ImportOfAnInstalledPackIsSuccessAndSaysSo) {
  QfTest::TempDir tmp;
  fs::path game = tmp.Path() / "com.mojang";
  fs::create_directories(game);
  QfTest::ManifestFields f;
  f.name = "Again";
  fs::path pack = tmp.Path() / "again.mcpack";
  QfTest::WriteBytes(pack, QfTest::MakeZip({{"manifest.json", QfTest::Manifest(f)}}));
  Outcome first = RunFront({"import", "--game-dir=" + game.string(), pack.string()});
  EXPECT_EQ(first.status, 0) << first.err;
  Outcome second = RunFront({"import", "--game-dir", game.string(), "--", pack.string()});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_THAT(second.out, HasSubstr(pack.string() + ": already installed, nothing changed"));
  EXPECT_EQ(second.err, "");
  Outcome failed = RunFront({"import", "--game-dir", game.string(), (tmp.Path() / "gone.mcpack").string()});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_THAT(failed.err, HasSubstr("gone.mcpack: not imported: "));
}

TEST(Frontend, GameVersionAsTheLauncherListsItIsComparedByItsThreeNumbers) {
  QfTest::TempDir tmp;
  fs::path game = tmp.Path() / "com.mojang";
  fs::create_directories(game);
  auto pack = [&](const std::string& name, const std::string& minEngine) {
    QfTest::ManifestFields f;
    f.name = name;
    f.minEngine = minEngine;
    fs::path file = tmp.Path() / (name + ".mcpack");
    QfTest::WriteBytes(file, QfTest::MakeZip({{"manifest.json", QfTest::Manifest(f)}}));
    return file.string();
  };
  const std::string fits = pack("Fits", "[1, 21, 80]"), newer = pack("Newer", "[1, 21, 81]");
  for (const char* version : {"1.21.80.3", "v1.21.80.3"}) {
    Outcome r = RunFront({"check", "--game-dir", game.string(), "--game-version", version, fits, newer});
    EXPECT_EQ(r.status, 1) << version << r.err;
    EXPECT_THAT(r.out, HasSubstr("Fits.mcpack: can be imported")) << version;
    EXPECT_THAT(r.err, HasSubstr("\"Newer\" needs game version 1.21.81 or newer, but the game is version 1.21.80.3"))
        << version;
  }
}

// A Russian Windows stores "камень" as CP866 without saying so: guessed without the option (and
// said), forced with it.
TEST(Frontend, NameEncodingIsGuessedAndSaidOrForced) {
  QfTest::TempDir tmp;
  fs::path game = tmp.Path() / "com.mojang";
  fs::create_directories(game);
  QfTest::ManifestFields f;
  f.name = "Stones";
  const fs::path file = tmp.Path() / "stones.mcpack";
  QfTest::RawZipOptions explorer;
  explorer.madeBy = 0x0014;
  QfTest::WriteBytes(file, QfTest::RawZip({QfTest::RawEntry("manifest.json", QfTest::Manifest(f)),
                                           QfTest::RawEntry("textures/\xAA\xA0\xAC\xA5\xAD\xEC.png", "png")},
                                          explorer));
  Outcome guessed = RunFront({"check", "--game-dir", game.string(), file.string()}, {"LC_ALL=ru_RU.UTF-8"});
  EXPECT_EQ(guessed.status, 0) << guessed.err;
  EXPECT_THAT(guessed.out + guessed.err, HasSubstr("read as CP866 (Cyrillic), as the system's language suggests"));
  Outcome forced = RunFront({"import", "--game-dir", game.string(), "--name-encoding", "866", file.string()});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_THAT(forced.out + forced.err, Not(HasSubstr("encoding")));
  EXPECT_TRUE(fs::exists(game / "resource_packs/Stones/textures/камень.png"));
}

TEST(CommandLineForms, ValuesInlineOrApartOptionsBeforeTheCommandAndDoubleDash) {
  struct Case {
    std::vector<std::string> args;
    CommandLine::Mode mode;
    std::string gameDir;
    std::vector<std::string> operands;
  };
  const Case cases[] = {
      {{"import", "--game-dir=/g", "a.mcpack"}, CommandLine::Mode::Import, "/g", {"a.mcpack"}},
      {{"--game-dir", "/g", "list"}, CommandLine::Mode::List, "/g", {}},
      {{"--game-dir=/g", "check", "a", "--", "--b"}, CommandLine::Mode::Check, "/g", {"a", "--b"}},
      {{"remove", "--force", "--", "-x"}, CommandLine::Mode::Remove, "", {"-x"}},
      {{"--game-dir=a=b", "list"}, CommandLine::Mode::List, "a=b", {}},
      {{"import", "--game-dir", "import", "x"}, CommandLine::Mode::Import, "import", {"x"}},
  };
  for (const Case& c : cases) {
    CommandLine cl = ParseCommandLine(c.args);
    EXPECT_EQ(cl.mode, c.mode) << c.args[0];
    EXPECT_EQ(cl.gameDir, c.gameDir) << c.args[0];
    EXPECT_EQ(cl.operands, c.operands) << c.args[0];
  }
  EXPECT_EQ(ParseCommandLine({"--headless", "--script=s"}).EffectiveLogLevel(), Engine::LogLevel::Info);
  EXPECT_EQ(ParseCommandLine({}).EffectiveLogLevel(), Engine::LogLevel::Warning);
  EXPECT_EQ(ParseCommandLine({"--log-level=info"}).EffectiveLogLevel(), Engine::LogLevel::Info);
  EXPECT_EQ(ParseCommandLine({"remove", "--help"}).helpFor, CommandLine::Mode::Remove);
}

TEST(TerminalText, ControlCharactersAreEscapedAndLettersKept) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain Фонари.mcpack", "plain Фонари.mcpack"},
      {"\x1b[31mred\x1b[0m", "\\e[31mred\\e[0m"},
      {"a\nb\tc\rd\x07", "a\\nb\\tc\\rd\\x07"},
      {"del\x7f", "del\\x7f"},
      {"c1 \xc2\x9b" "2J", "c1 \\u009b2J"},
      {"bad \xff\xfe utf8 \xc0\xaf", "bad \\xff\\xfe utf8 \\xc0\\xaf"},
      {"cut \xe2\x82", "cut \\xe2\\x82"},
      {"x\u202egpj.mcpack", "x\\u202egpj.mcpack"},
      {"\u2066isolated\u2069 \u200f\u061c", "\\u2066isolated\\u2069 \\u200f\\u061c"},
      {"joiners stay: \u200d\u200c", "joiners stay: \u200d\u200c"},
      {"not an escape: \\e[2J C:\\x1b", "not an escape: \\\\e[2J C:\\\\x1b"},
  };
  for (const auto& [in, expected] : cases) EXPECT_EQ(Engine::EscapeForTerminal(in), expected);
}

}  // namespace

namespace {

// Runs `program` with `args`, output and error together.
Outcome RunProgram(const fs::path& program, const std::vector<std::string>& args) {
  QfTest::TempDir tmp;
  std::string command = "'" + program.string() + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " >'" + (tmp.Path() / "out").string() + "' 2>&1";
  Outcome r;
  int raw = std::system(command.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = QfTest::ReadBytes(tmp.Path() / "out");
  return r;
}

TEST(Frontend, AnInstalledTreeFindsTheAppAndItsAssetsFromItsOwnPlace) {
  QfTest::TempDir tmp;
  const fs::path prefix = tmp.Path() / "usr";
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "lib/quillfen");
  fs::create_directories(prefix / "share/quillfen");
  fs::copy_file(QF_APP_BINARY, prefix / "bin/quillfen");
  fs::copy_file(QF_APP_PROGRAM, prefix / "lib/quillfen/quillfen-app");
  const fs::path script = tmp.Path() / "s.txt";
  QfTest::WriteBytes(script, "frames 1\n");
  const std::vector<std::string> args = {"--headless", "--script", script.string(), "--data-dir",
                                         (tmp.Path() / "data").string(), "--scene", Fixture("scenes/example.json")};

  Outcome missing = RunProgram(prefix / "bin/quillfen", args);
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.out, HasSubstr("cannot find the assets folder; looked in " +
                                     (prefix / "lib/quillfen/assets").string() + ", " +
                                     (prefix / "lib/share/quillfen/assets").string() + " and " +
                                     (prefix / "share/quillfen/assets").string() + " (or give --assets DIR)"));

  fs::create_directory_symlink(fs::path(QF_BINARY_DIR) / "assets", prefix / "share/quillfen/assets");
  Outcome found = RunProgram(prefix / "bin/quillfen", args);
  EXPECT_EQ(found.status, 0) << found.out;
  EXPECT_THAT(found.out, HasSubstr("info Registered: "));

  fs::remove(prefix / "lib/quillfen/quillfen-app");
  Outcome noApp = RunProgram(prefix / "bin/quillfen", args);
  EXPECT_EQ(noApp.status, 1);
  EXPECT_THAT(noApp.out, HasSubstr("cannot find the app program; looked for " + (prefix / "bin/quillfen-app").string()));
}

}  // namespace
