#include "app/packcommands/ListCommand.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/packcommands/PackCommandSupport.h"
#include "platform/gameplugin/GameFolderCommit.h"
#include "platform/host/Log.h"
#include "platform/gameplugin/PackManager.h"
#include "platform/text/TerminalText.h"

namespace {

nlohmann::json TextOrNull(const std::string& text) { return text.empty() ? nlohmann::json() : nlohmann::json(text); }

// After the folder: what else a reader must know of the entry.
std::string Note(const Engine::InstalledEntry& e) {
  if (e.Damaged()) return "  (damaged: " + e.damage + ")";
  if (e.development) return "  (development)";
  return {};
}

}  // namespace

int RunListCommand(const Engine::GamePluginSettings& settings, bool json, std::ostream& out, std::ostream& err,
                   const Engine::InventoryOptions& how) {
  SettleBeforeReading(settings.gameDir, err);
  std::vector<Engine::InstalledEntry> all = Engine::ListInstalled(settings.gameDir, how);
  if (json) {
    nlohmann::json packs = nlohmann::json::array();
    for (const Engine::InstalledEntry& e : all)
      packs.push_back({{"name", e.name},
                       {"version", TextOrNull(e.version)},
                       {"uuid", TextOrNull(e.uuid)},
                       {"kind", std::string(Engine::KindId(e.kind))},
                       {"development", e.development},
                       {"damage", TextOrNull(e.damage)},
                       {"folder", e.folder.string()}});
    out << nlohmann::json{{"schemaVersion", kListSchemaVersion}, {"gameDir", settings.gameDir.string()}, {"packs", packs}}
               .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
        << '\n';
    return kExitOk;
  }
  if (all.empty()) {
    out << "Nothing is installed in " << Engine::EscapeForTerminal(settings.gameDir.string()) << '\n';
    return kExitOk;
  }
  // Columns: kind, name, version, uuid, folder below the game folder, then a note.
  size_t kindWidth = 4, nameWidth = 4, versionWidth = 7;
  for (const auto& e : all) {
    kindWidth = std::max(kindWidth, Engine::KindWords(e.kind).size());
    nameWidth = std::min<size_t>(40, std::max(nameWidth, Engine::EscapeForTerminal(e.name).size()));
    versionWidth = std::max(versionWidth, e.version.size());
  }
  out << fmt::format("{:<{}}  {:<{}}  {:<{}}  {:<36}  {}\n", "KIND", kindWidth, "NAME", nameWidth, "VERSION",
                     versionWidth, "UUID", "FOLDER");
  for (const auto& e : all)
    out << fmt::format("{:<{}}  {:<{}}  {:<{}}  {:<36}  {}{}\n", Engine::KindWords(e.kind), kindWidth,
                       Engine::EscapeForTerminal(e.name), nameWidth, e.version.empty() ? "-" : e.version, versionWidth,
                       e.uuid.empty() ? "-" : e.uuid,
                       Engine::EscapeForTerminal(e.folder.lexically_relative(settings.gameDir).string()),
                       Engine::EscapeForTerminal(Note(e)));
  return kExitOk;
}
