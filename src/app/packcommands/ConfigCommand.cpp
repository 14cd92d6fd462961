#include "app/packcommands/ConfigCommand.h"

#include <ostream>

#include "platform/gameplugin/GameDirChoice.h"
#include "platform/gameplugin/GamePluginSettings.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/text/TerminalText.h"

int RunConfigCommand(const CommandLine& options, std::ostream& out, std::ostream& err) {
  namespace fs = std::filesystem;
  const fs::path dataDir = options.dataDir;
  if (options.operands.size() == 1 && !options.unset) {
    const fs::path chosen = Engine::ReadChosenGameDir(dataDir);
    if (chosen.empty())
      out << Engine::EscapeForTerminal("game-dir is not set; the pack commands use " +
                                       Engine::GamePluginSettings::DefaultGameDir().string())
          << '\n';
    else
      out << Engine::EscapeForTerminal(chosen.string()) << '\n';
    return kExitOk;
  }
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    err << "quillfen: " << Engine::EscapeForTerminal("cannot make the data folder " + dataDir.string() + ": " + ec.message())
        << '\n';
    return kExitFailed;
  }
  Engine::PreferenceStore prefs(Engine::PreferenceFile(dataDir).string());
  if (options.unset) {
    Engine::ForgetChosenGameDir(prefs);
    out << Engine::EscapeForTerminal("game-dir is no longer set; the pack commands use " +
                                     Engine::GamePluginSettings::DefaultGameDir().string())
        << '\n';
    return kExitOk;
  }
  const std::string why = Engine::ChooseGameDir(prefs, options.operands[1]);
  if (!why.empty()) {
    err << "quillfen: " << Engine::EscapeForTerminal(why) << '\n';
    return kExitFailed;
  }
  out << Engine::EscapeForTerminal("game-dir is now " + Engine::ChosenGameDir(prefs).string() +
                                   " (--game-dir still wins over it)")
      << '\n';
  return kExitOk;
}
