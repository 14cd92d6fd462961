#include "app/packcommands/ListCommand.h"

#include <algorithm>
#include <ostream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "platform/gameplugin/PackManager.h"
#include "platform/text/TerminalText.h"

int RunListCommand(const Engine::GamePluginSettings& settings, bool json, std::ostream& out) {
  std::vector<Engine::InstalledEntry> all = Engine::ListInstalled(settings.gameDir);
  if (json) {
    nlohmann::json packs = nlohmann::json::array();
    for (const Engine::InstalledEntry& e : all)
      packs.push_back({{"name", e.name},
                       {"version", e.version},
                       {"uuid", e.uuid},
                       {"kind", std::string(Engine::KindWords(e.kind))},
                       {"folder", e.folder.string()}});
    out << nlohmann::json{{"gameDir", settings.gameDir.string()}, {"packs", packs}}.dump(
               2, ' ', false, nlohmann::json::error_handler_t::replace)
        << '\n';
    return kExitOk;
  }
  if (all.empty()) {
    out << "Nothing is installed in " << Engine::EscapeForTerminal(settings.gameDir.string()) << '\n';
    return kExitOk;
  }
  // Columns: kind, name, version, uuid, folder below the game folder.
  size_t kindWidth = 4, nameWidth = 4, versionWidth = 7;
  for (const auto& e : all) {
    kindWidth = std::max(kindWidth, Engine::KindWords(e.kind).size());
    nameWidth = std::min<size_t>(40, std::max(nameWidth, Engine::EscapeForTerminal(e.name).size()));
    versionWidth = std::max(versionWidth, e.version.size());
  }
  out << fmt::format("{:<{}}  {:<{}}  {:<{}}  {:<36}  {}\n", "KIND", kindWidth, "NAME", nameWidth, "VERSION",
                     versionWidth, "UUID", "FOLDER");
  for (const auto& e : all)
    out << fmt::format("{:<{}}  {:<{}}  {:<{}}  {:<36}  {}\n", Engine::KindWords(e.kind), kindWidth,
                       Engine::EscapeForTerminal(e.name), nameWidth, e.version.empty() ? "-" : e.version, versionWidth,
                       e.uuid.empty() ? "-" : e.uuid,
                       Engine::EscapeForTerminal(e.folder.lexically_relative(settings.gameDir).string()));
  return kExitOk;
}
