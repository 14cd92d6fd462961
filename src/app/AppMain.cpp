// quillfen-app: the app itself, the window or the headless host. The front (`quillfen`) starts it
// with the same arguments; it can also be run directly.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/AppRuntime.h"
#include "app/CommandLine.h"
#include "app/DesktopLoop.h"
#include "app/Frontend.h"
#include "platform/gameplugin/GameFolders.h"
#include "platform/text/TerminalText.h"
#include "platform/scene/TypeRegistry.h"

namespace {

bool ReadScript(const std::string& path, std::string& text) {
  if (path == "-") {
    std::stringstream s;
    s << std::cin.rdbuf();
    text = s.str();
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  text = s.str();
  return !in.bad();
}

int RunHeadless(AppRuntime& app) {
  std::string text;
  if (!ReadScript(app.options().script, text)) {
    std::cerr << "quillfen: cannot read the script " << Engine::EscapeForTerminal(app.options().script) << '\n';
    return kExitUsage;
  }
  app.LoadScene();
  return app.RunScript(text, app.options().script, std::cerr) ? kExitOk : kExitFailed;
}

int Run(int argc, char** argv) {
  CommandLine options;
  try {
    options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (options.IsPackCommand()) throw std::invalid_argument("the pack commands are run by 'quillfen', not by this program");
    if (PrintHelpOrVersion(options)) return kExitOk;
    CheckAppPaths(options);
  } catch (const std::invalid_argument& e) {
    return UsageError(e.what());
  }
  if (options.assetsDir.empty()) {
    std::vector<std::filesystem::path> tried = AssetsCandidates(ExecutablePath(argv[0]).parent_path());
    options.assetsDir = FirstExisting(tried, /*folder=*/true).string();
    if (options.assetsDir.empty()) {
      std::cerr << "quillfen: cannot find the assets folder; looked in " << Engine::EscapeForTerminal(Engine::ListOfPlaces(tried))
                << " (or give --assets DIR)\n";
      return kExitFailed;
    }
  }
  if (!SetUpLog(options, /*withTime=*/true)) return kExitUsage;

  try {
    AppRuntime app(options, std::cout);
    if (options.mode == CommandLine::Mode::Headless) return RunHeadless(app);
    return RunDesktop(app);
  } catch (const Engine::SceneError& e) {
    std::cerr << "quillfen: " << Engine::EscapeForTerminal(e.what()) << '\n';
    return kExitFailed;
  } catch (const std::invalid_argument& e) {
    return UsageError(e.what());
  }
}

}  // namespace

int main(int argc, char** argv) { return FinishOutput(Run(argc, argv)); }
