#include "app/packcommands/PackCommands.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "app/Frontend.h"
#include "app/packcommands/ChangeCommands.h"
#include "app/packcommands/CompleteCommand.h"
#include "app/packcommands/ConfigCommand.h"
#include "app/packcommands/DoctorCommand.h"
#include "app/packcommands/ImportCommand.h"
#include "app/packcommands/ListCommand.h"
#include "app/packcommands/PackCommandSupport.h"
#include "platform/gameplugin/GameDirChoice.h"

int RunPackCommand(const CommandLine& options, std::ostream& out, std::ostream& err) {
  using Mode = CommandLine::Mode;
  if (options.mode == Mode::Config) return RunConfigCommand(options, out, err);
  Engine::GamePluginSettings settings = PluginSettingsFrom(options);
  // --game-dir wins over the folder chosen in the window or with "config game-dir".
  bool defaulted = options.gameDir.empty();
  if (defaulted) {
    const std::filesystem::path chosen = Engine::ReadChosenGameDir(options.dataDir);
    if (!chosen.empty()) {
      settings.gameDir = chosen;
      defaulted = false;
    }
  }
  if (options.mode == Mode::Import || options.mode == Mode::Check) {
    ImportCommandOptions import;
    import.dryRun = options.mode == Mode::Check;
    import.notify = options.notify;
    import.progress = ::isatty(STDERR_FILENO) == 1;
    const char* term = std::getenv("TERM");
    import.plainProgress = term == nullptr || *term == '\0' || std::string_view(term) == "dumb";
    import.gameDirDefaulted = defaulted;
    import.nameEncoding = options.nameEncoding;
    return RunImportCommand(options.operands, settings, out, err, import);
  }
  if (options.mode == Mode::Complete) {
    // Quiet: a completion that finds no game folder offers nothing.
    std::error_code ec;
    if (!std::filesystem::is_directory(settings.gameDir, ec)) return kExitFailed;
  } else if (!GameFolderReady(settings.gameDir, defaulted, err)) {
    return kExitFailed;
  }
  // What each manifest said is kept beside the app's other data, so that a removal among
  // thousands of packs reads none of them again.
  Engine::InventoryOptions how;
  how.indexFile = std::filesystem::path(options.dataDir) / "pack-index" / Engine::IndexFileName(settings.gameDir);
  switch (options.mode) {
    case Mode::List: return RunListCommand(settings, options.json, out, err, how);
    case Mode::Remove: return RunRemoveCommand(settings, options.operands, options.force, out, err, how);
    case Mode::Enable: return RunEnableCommand(settings, options.world, options.operands, out, err, how);
    case Mode::Complete: return RunCompleteCommand(settings, options.operands[0], out, how);
    case Mode::Doctor: {
      Engine::DoctorOptions doctor;
      doctor.inventory = how;
      return RunDoctorCommand(settings, options.operands, options.json, out, err, doctor);
    }
    default: return kExitUsage;
  }
}
