// quillfen: the lean front of the add-on installer app. It answers --help and --version and runs
// the pack commands (import, check, list, remove, enable) itself, linking no window, audio,
// network or font library; the window and the headless host run in the app program, which it
// starts in its own place. See UsageText() for the command line.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "app/CommandLine.h"
#include "app/Frontend.h"
#include "platform/gameplugin/GameFolders.h"
#include "platform/text/TerminalText.h"
#include "app/packcommands/PackCommands.h"

namespace {

int ExecApp(int argc, char** argv) {
  std::vector<std::filesystem::path> tried = AppProgramCandidates(ExecutablePath(argv[0]).parent_path());
  std::filesystem::path app = FirstExisting(tried, /*folder=*/false);
  if (app.empty()) {
    std::cerr << "quillfen: cannot find the app program; looked for " << Engine::EscapeForTerminal(Engine::ListOfPlaces(tried)) << '\n';
    return kExitFailed;
  }
  std::vector<char*> args(argv, argv + argc);
  std::string program = app.string();
  args[0] = program.data();
  args.push_back(nullptr);
  ::execv(program.c_str(), args.data());
  std::cerr << "quillfen: cannot start " << Engine::EscapeForTerminal(program) << ": " << std::strerror(errno) << '\n';
  return kExitFailed;
}

int Run(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  CommandLine options;
  try {
    options = ParseCommandLine(args);
  } catch (const std::invalid_argument& e) {
    return UsageError(e.what(), CommandNamedIn(args));
  }
  if (PrintHelpOrVersion(options)) return kExitOk;
  if (!options.IsPackCommand()) return ExecApp(argc, argv);
  if (!SetUpLog(options, /*withTime=*/false)) return kExitUsage;
  return RunPackCommand(options, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) { return FinishOutput(Run(argc, argv)); }
