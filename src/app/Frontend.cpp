#include "app/Frontend.h"

#include <stdio_ext.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "platform/text/TerminalText.h"
#include "platform/gameplugin/PackVersion.h"

namespace fs = std::filesystem;

fs::path ExecutablePath(const char* argv0) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) self = fs::absolute(argv0 ? argv0 : "quillfen", ec);
  return self;
}

std::vector<fs::path> AppProgramCandidates(const fs::path& exeDir) {
  return {exeDir / "quillfen-app", exeDir / ".." / "lib" / "quillfen" / "quillfen-app",
          exeDir / ".." / "libexec" / "quillfen" / "quillfen-app"};
}

std::vector<fs::path> AssetsCandidates(const fs::path& exeDir) {
  // The build tree; <prefix>/bin; <prefix>/lib/quillfen and <prefix>/libexec/quillfen.
  return {exeDir / "assets", exeDir / ".." / "share" / "quillfen" / "assets",
          exeDir / ".." / ".." / "share" / "quillfen" / "assets"};
}

fs::path FirstExisting(const std::vector<fs::path>& candidates, bool folder) {
  for (const fs::path& p : candidates) {
    std::error_code ec;
    if (folder ? fs::is_directory(p, ec) : fs::is_regular_file(p, ec)) return fs::weakly_canonical(p, ec);
  }
  return {};
}

bool SetUpLog(const CommandLine& options, bool withTime) {
  Engine::Log::SetMinimumLevel(options.EffectiveLogLevel());
  Engine::Log::AddConsoleSink(withTime);
  if (!options.logFile.empty() && Engine::Log::AddFileSink(options.logFile) < 0) {
    std::cerr << "quillfen: cannot open the log file " << Engine::EscapeForTerminal(options.logFile) << '\n';
    return false;
  }
  return true;
}

bool PrintHelpOrVersion(const CommandLine& options) {
  if (options.mode == CommandLine::Mode::Help) std::cout << UsageText(options.helpFor);
  else if (options.mode == CommandLine::Mode::Version) std::cout << VersionText();
  else return false;
  return true;
}

int UsageError(const std::string& message, const std::string& command) {
  std::cerr << "quillfen: " << Engine::EscapeForTerminal(message) << "\nTry 'quillfen "
            << (command.empty() ? "" : command + " ") << "--help'.\n";
  return kExitUsage;
}

int FinishOutput(int status) {
  // std::cout writes through stdout's buffer (synced with stdio): its flush flushes stdout.
  errno = 0;
  bool failed = !std::cout.flush() || std::ferror(stdout) != 0;
  int reason = failed ? errno : 0;
  // A closed standard output is no error when nothing was to be written to it.
  const bool pending = __fpending(stdout) != 0;
  errno = 0;
  if (std::fclose(stdout) != 0 && (pending || errno != EBADF)) {
    failed = true;
    if (reason == 0) reason = errno;
  }
  if (!failed) return status;
  std::cerr << "quillfen: write error" << (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string()) << '\n';
  return kExitFailed;
}

Engine::GamePluginSettings PluginSettingsFrom(const CommandLine& options) {
  Engine::GamePluginSettings settings;
  if (!options.gameDir.empty()) settings.gameDir = options.gameDir;
  // The launcher records the game's version nowhere documented, so without --game-version it
  // is unknown: a pack for a newer game is then imported with a warning.
  settings.gameVersion = options.gameVersion;
  settings.headless = options.mode == CommandLine::Mode::Headless;
  return settings;
}
