#include "app/packcommands/ChangeCommands.h"

#include <ostream>

#include "app/CommandLine.h"
#include "app/packcommands/PackCommandSupport.h"
#include "platform/gameplugin/PackManager.h"
#include "platform/text/TerminalText.h"

namespace {

// Runs one change of the pack manager and prints its lines, or its refusal.
template <typename Change>
int Report(Change&& change, std::ostream& out, std::ostream& err) {
  try {
    for (const std::string& line : change()) out << Engine::EscapeForTerminal(line) << '\n';
    return kExitOk;
  } catch (const Engine::PackManagerError& e) {
    err << "quillfen: " << Engine::EscapeForTerminal(e.what()) << '\n';
    return kExitFailed;
  }
}

}  // namespace

int RunRemoveCommand(const Engine::GamePluginSettings& settings, const std::vector<std::string>& queries, bool force,
                     std::ostream& out, std::ostream& err, const Engine::InventoryOptions& how) {
  return Report(
      [&] {
        return Engine::RemovePacks(settings.gameDir, queries, force, WaitingNotice(err, "quillfen", settings.gameDir), how);
      },
      out, err);
}

int RunEnableCommand(const Engine::GamePluginSettings& settings, const std::string& world,
                     const std::vector<std::string>& queries, std::ostream& out, std::ostream& err,
                     const Engine::InventoryOptions& how) {
  return Report(
      [&] {
        return Engine::EnablePacks(settings.gameDir, world, queries, WaitingNotice(err, "quillfen", settings.gameDir),
                                   how);
      },
      out, err);
}
