#include "platform/gameplugin/ContentOpener.h"

#include <filesystem>

#include "platform/gameplugin/ChildProcesses.h"
#include "platform/host/Log.h"

namespace Engine {

bool ContentOpener::Open(const std::string& path) const {
  if (path.empty()) {
    Log::Error("Open file: no path was given");
    return false;
  }
  if (path[0] == '-') {
    Log::Error("Open file: refused a path that starts with \"-\": " + path);
    return false;
  }
  std::error_code ec;
  std::string full = std::filesystem::absolute(path, ec).string();
  if (ec) full = path;
  if (settings_.headless) {
    Log::Info("Open file: " + full);
    return true;
  }
  std::string error;
  if (!ChildProcesses::Start({settings_.openerProgram, full}, error)) {
    Log::Error("Open file: " + full + ": " + error);
    return false;
  }
  Log::Info("Open file: " + full + " (with " + settings_.openerProgram + ")");
  return true;
}

}  // namespace Engine
