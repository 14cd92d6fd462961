#include "app/packcommands/CompleteCommand.h"

#include <algorithm>
#include <ostream>
#include <set>

#include "app/CommandLine.h"

int RunCompleteCommand(const Engine::GamePluginSettings& settings, const std::string& what, std::ostream& out,
                       const Engine::InventoryOptions& how) {
  auto wanted = [&](const Engine::InstalledEntry& e) {
    if (what == "worlds") return e.IsWorld();
    if (what == "world-packs") return (e.kind == Engine::PackKind::Behavior || e.kind == Engine::PackKind::Resource) && !e.Damaged();
    return !e.IsWorld();  // packs, damaged ones by their folder's name
  };
  if (what != "worlds" && what != "world-packs" && what != "packs") return kExitUsage;
  std::set<std::string> names;
  for (const Engine::InstalledEntry& e : Engine::ListInstalled(settings.gameDir, how)) {
    if (!wanted(e)) continue;
    const bool control = std::any_of(e.name.begin(), e.name.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    if (!control && !e.name.empty()) names.insert(e.name);
  }
  for (const std::string& name : names) out << name << '\n';
  return kExitOk;
}
