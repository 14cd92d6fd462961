/*
 * Turns the doctor's report on a game folder into sorted rows that keep their own copies of its
 * data. The folder is checked and settled before it is diagnosed, then each diagnosis is joined
 * with the installed entry its index points at. The reverse dependency map is filled from all
 * entries before the first row is built, since a pack may be needed by one that comes later in the
 * report.
 */
#include "packs/PackInventory.h"

#include <algorithm>
#include <map>

#include "platform/gameplugin/GameFolderCommit.h"
#include "platform/gameplugin/PackManifest.h"
#include "platform/text/Ascii.h"

namespace Quillfen {
namespace {

namespace fs = std::filesystem;
using Engine::PackKind;

int KindOrder(PackKind kind) {
  switch (kind) {
    case PackKind::Behavior: return 0;
    case PackKind::Resource: return 1;
    case PackKind::Skin: return 2;
    case PackKind::WorldTemplate: return 3;
    case PackKind::World: return 4;
  }
  return 5;
}

// Names equal but for case are ordered by their exact bytes, so "Alpha" comes before "alpha"
// whatever order they were found in.
bool ByName(const std::string& a, const std::string& b) {
  std::string la = Engine::Ascii::Lower(a), lb = Engine::Ascii::Lower(b);
  return la != lb ? la < lb : a < b;
}

}  // namespace

PackInventory ReadPackInventory(const fs::path& gameDir, const Engine::DoctorOptions& options) {
  PackInventory inventory;
  std::error_code ec;
  inventory.gameFolderFound = fs::is_directory(gameDir, ec);
  if (!inventory.gameFolderFound) return inventory;
  // A change running in the folder is waited for, and one a killed process left is completed or
  // taken back first: the screens never show half of one.
  Engine::SettleGameFolder(gameDir);

  Engine::DoctorReport report = Engine::Diagnose(gameDir, options);
  // Keyed by the uuid depended on, with the names of the entries that list it: if A and B both
  // list uuid X, X maps to {A, B}, which becomes the neededBy of X's row.
  std::map<std::string, std::vector<std::string>> dependents;
  for (const Engine::InstalledEntry& e : report.entries)
    for (const std::string& dep : e.dependencies) dependents[dep].push_back(e.name);

  for (const Engine::PackDiagnosis& d : report.packs) {
    const Engine::InstalledEntry& e = report.entries.at(d.entry);
    PackRow row;
    row.kind = e.kind;
    row.development = e.development;
    row.name = e.name;
    row.version = e.version;
    row.uuid = e.uuid;
    row.description = Engine::StripFormatCodes(e.description);
    row.folder = e.folder;
    row.icon = Engine::IconOf(e);
    row.status = d.status;
    row.needs = d.needs;
    for (const Engine::DependencyState& s : d.dependencies) row.dependencies.push_back({s.uuid, s.name, s.present});
    for (const Engine::WorldRef& w : d.worldsOn) row.worlds.push_back({w.name, w.folder.filename().string()});
    bool missingPack = false;
    for (const Engine::PackProblem& p : d.problems) {
      // A missing pack is named when its name is known, else by the problem's subject.
      std::string detail = p.code == Engine::ProblemCode::MissingDependency && !p.subjectName.empty() ? p.subjectName : p.subject;
      row.problems.push_back({p.code, detail, p.advice});
      missingPack = missingPack || p.code == Engine::ProblemCode::MissingDependency;
    }
    // Needs covers two cases, told apart by the problems: with a MissingDependency among them a
    // pack is lacking, without one it is the experiment.
    row.needsExperiment = d.status == Engine::PackStatus::Needs && !missingPack;
    if (!e.uuid.empty())
      if (auto it = dependents.find(e.uuid); it != dependents.end()) row.neededBy = it->second;
    if (e.IsWorld() && !e.Damaged()) inventory.worlds.push_back({e.name, e.folder.filename().string()});
    inventory.packs.push_back(std::move(row));
  }

  std::stable_sort(inventory.packs.begin(), inventory.packs.end(), [](const PackRow& a, const PackRow& b) {
    if (KindOrder(a.kind) != KindOrder(b.kind)) return KindOrder(a.kind) < KindOrder(b.kind);
    return ByName(a.name, b.name);
  });
  std::stable_sort(inventory.worlds.begin(), inventory.worlds.end(),
                   [](const PackWorld& a, const PackWorld& b) { return ByName(a.name, b.name); });
  return inventory;
}

}  // namespace Quillfen
