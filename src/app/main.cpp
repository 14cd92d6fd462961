// quillfen: the add-on installer app. See UsageText() for the command line.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/AppRuntime.h"
#include "app/CommandLine.h"
#include "app/DesktopLoop.h"
#include "platform/gameplugin/ImportCommand.h"
#include "platform/host/Log.h"
#include "platform/scene/TypeRegistry.h"

namespace {

std::string ExecutableDir(const char* argv0) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) self = std::filesystem::absolute(argv0, ec);
  return self.parent_path().string();
}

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
  return true;
}

int RunHeadless(AppRuntime& app) {
  std::string text;
  if (!ReadScript(app.options().script, text)) {
    std::cerr << "quillfen: cannot read the script " << app.options().script << '\n';
    return 2;
  }
  app.LoadScene();
  return app.RunScript(text, app.options().script, std::cerr) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine options;
  try {
    options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::cerr << "quillfen: " << e.what() << "\nTry 'quillfen --help'.\n";
    return 2;
  }
  if (options.mode == CommandLine::Mode::Help) {
    std::cout << UsageText();
    return 0;
  }
  if (options.mode == CommandLine::Mode::Version) {
    std::cout << "quillfen 0.1.0\n";
    return 0;
  }
  if (options.assetsDir.empty()) options.assetsDir = AppRuntime::FindAssetsDir(ExecutableDir(argv[0]));

  Engine::Log::SetMinimumLevel(options.logLevel);
  Engine::Log::AddConsoleSink(/*withTime=*/true);
  if (!options.logFile.empty() && Engine::Log::AddFileSink(options.logFile) < 0) {
    std::cerr << "quillfen: cannot open the log file " << options.logFile << '\n';
    return 2;
  }

  if (options.mode == CommandLine::Mode::Import)
    return Engine::RunImportCommand(options.importFiles, AppRuntime::PluginSettings(options), std::cout);

  try {
    AppRuntime app(options, std::cout);
    if (options.mode == CommandLine::Mode::Headless) return RunHeadless(app);
    return RunDesktop(app);
  } catch (const Engine::SceneError& e) {
    std::cerr << "quillfen: " << e.what() << '\n';
    return 1;
  } catch (const std::invalid_argument& e) {
    std::cerr << "quillfen: " << e.what() << '\n';
    return 2;
  }
}
