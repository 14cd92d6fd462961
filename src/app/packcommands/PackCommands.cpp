#include "app/packcommands/PackCommands.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "app/Frontend.h"
#include "app/packcommands/ChangeCommands.h"
#include "app/packcommands/ImportCommand.h"
#include "app/packcommands/ListCommand.h"
#include "app/packcommands/PackCommandSupport.h"

int RunPackCommand(const CommandLine& options, std::ostream& out, std::ostream& err) {
  const Engine::GamePluginSettings settings = PluginSettingsFrom(options);
  using Mode = CommandLine::Mode;
  if (options.mode == Mode::Import || options.mode == Mode::Check) {
    ImportCommandOptions import;
    import.dryRun = options.mode == Mode::Check;
    import.notify = options.notify;
    import.progress = ::isatty(STDERR_FILENO) == 1;
    const char* term = std::getenv("TERM");
    import.plainProgress = term == nullptr || *term == '\0' || std::string_view(term) == "dumb";
    import.gameDirDefaulted = options.gameDir.empty();
    return RunImportCommand(options.operands, settings, out, err, import);
  }
  if (!GameFolderReady(settings.gameDir, options.gameDir.empty(), err)) return kExitFailed;
  switch (options.mode) {
    case Mode::List: return RunListCommand(settings, options.json, out);
    case Mode::Remove: return RunRemoveCommand(settings, options.operands, options.force, out, err);
    case Mode::Enable: return RunEnableCommand(settings, options.world, options.operands, out, err);
    default: return kExitUsage;
  }
}
