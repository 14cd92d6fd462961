#include "platform/gameplugin/GamePluginSettings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace Engine {
namespace {

std::filesystem::path HomeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

}  // namespace

std::filesystem::path GamePluginSettings::DefaultGameDir() {
  const std::filesystem::path sub = std::filesystem::path("mcpelauncher") / "games" / "com.mojang";
  const std::filesystem::path home = HomeDir() / ".local" / "share";
  std::filesystem::path data = home;
  // By the XDG base directory rules a relative XDG_DATA_HOME is ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') data = xdg;
  std::error_code ec;
  if (data != home && !std::filesystem::is_directory(data / sub, ec) &&
      std::filesystem::is_directory(home / sub, ec))
    return home / sub;
  return data / sub;
}

}  // namespace Engine
