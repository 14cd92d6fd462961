#include "platform/gameplugin/ImportPlan.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/gameplugin/ImportFailure.h"
#include "platform/gameplugin/InstalledPacks.h"

namespace Engine::Importer {
namespace {

namespace fs = std::filesystem;

// Packs asking for a game up to this one import silently when the game's version is unknown;
// the players who have an older game are few.
const PackVersion kNewestKnownGame{1, 21, 100, {}};

class InstalledIndex {
 public:
  explicit InstalledIndex(const fs::path& gameDir) : gameDir_(gameDir) {}
  const std::vector<InstalledPack>& Of(PackKind kind) {
    auto it = cache_.find(kind);
    // Packs under development count as installed too: the game loads them from their folder.
    PackListing how;
    how.development = true;
    if (it == cache_.end()) it = cache_.emplace(kind, ListInstalledPacks(gameDir_, kind, how)).first;
    return it->second;
  }
  // The highest installed version of the pack, if any.
  const InstalledPack* Find(PackKind kind, const std::string& uuid) {
    const InstalledPack* best = nullptr;
    for (const InstalledPack& p : Of(kind))
      if (p.manifest.uuid == uuid && (!best || best->manifest.version < p.manifest.version)) best = &p;
    return best;
  }
  bool HasAnywhere(const std::string& uuid) { return HighestAnywhere(uuid).has_value(); }
  std::optional<PackVersion> HighestAnywhere(const std::string& uuid) {
    std::optional<PackVersion> v;
    for (const PackKindInfo& info : PackKinds())
      if (info.marker == "manifest.json")
        if (const InstalledPack* p = Find(info.kind, uuid); p && (!v || *v < p->manifest.version)) v = p->manifest.version;
    return v;
  }
 private:
  fs::path gameDir_;
  std::map<PackKind, std::vector<InstalledPack>> cache_;
};

std::string Quoted(const StagedItem& item) {
  std::string s = "\"" + item.name + "\"";
  if (item.manifest) s += " " + item.manifest->version.ToString();
  return s;
}

// The checks of one file on its own: no pack twice, none for a newer game than the known one.
void CheckFile(const PlannedFile& file, const GamePluginSettings& settings, std::vector<std::string>& warnings) {
  std::set<std::string> inFile;
  for (const StagedItem& item : file.items) {
    if (!item.manifest) continue;
    const PackManifest& m = *item.manifest;
    if (!inFile.insert(m.uuid).second)
      throw ImportFailure("The add-on holds the same pack twice (\"" + item.name + "\")");
    if (m.minEngineVersion && !settings.gameVersion) {
      if (kNewestKnownGame < *m.minEngineVersion)
        warnings.push_back("\"" + item.name + "\" needs game " + m.minEngineVersion->ToString() +
                           " or newer; the game's version is unknown");
    } else if (m.minEngineVersion && *settings.gameVersion < *m.minEngineVersion) {
      throw ImportFailure("\"" + item.name + "\" needs game version " + m.minEngineVersion->ToString() +
                          " or newer, but the game is version " + settings.gameVersion->ToString());
    }
  }
}

// What a file that changes nothing says: every pack is in place at its version or a newer one.
ImportFailure NothingToDo(const std::vector<Step>& steps) {
  for (const Step& s : steps)
    if (s.keptNewer)
      return ImportFailure("A newer version (" + s.existingVersion + ") of \"" + s.item.name +
                               "\" is already installed; remove it in the game first to install version " +
                               s.item.manifest->version.ToString(),
                           false, true);
  const Step& first = steps.front();
  if (steps.size() == 1)
    return ImportFailure("This pack is already installed (" + Quoted(first.item) + " in " +
                             (first.existing.parent_path().filename() / first.existing.filename()).string() + ")",
                         true);
  std::string names;
  for (const Step& s : steps) names += (names.empty() ? "" : ", ") + Quoted(s.item);
  return ImportFailure("These packs are already installed: " + names, true);
}

}  // namespace

void PlanSet(std::vector<PlannedFile>& files, const GamePluginSettings& settings) {
  InstalledIndex installed(settings.gameDir);
  for (PlannedFile& file : files) {
    if (file.failure) continue;
    try {
      CheckFile(file, settings, file.warnings);
    } catch (const ImportFailure& f) {
      file.failure = f;
    }
  }

  // Each pack goes in once, from the file with its highest version (the first, on a tie).
  struct Best {
    const PlannedFile* file;
    const StagedItem* item;
  };
  std::map<std::string, Best> best;
  std::map<std::string, std::string> namesSeen;  // also from refused files, for the warnings
  for (const PlannedFile& file : files)
    for (const StagedItem& item : file.items) {
      if (!item.manifest) continue;
      namesSeen.emplace(item.manifest->uuid, item.name);
      if (file.failure) continue;
      auto [it, fresh] = best.try_emplace(item.manifest->uuid, Best{&file, &item});
      if (!fresh && it->second.item->manifest->version < item.manifest->version) it->second = {&file, &item};
    }

  for (PlannedFile& file : files) {
    if (file.failure) continue;
    for (const StagedItem& item : file.items) {
      Step step;
      step.item = item;
      if (item.manifest) {
        const PackManifest& m = *item.manifest;
        const Best& winner = best.at(m.uuid);
        const InstalledPack* old = installed.Find(item.kind, m.uuid);
        // Where the winner goes nowhere (it is in place already), the others are judged alike.
        const bool winnerInPlace = old && !(old->manifest.version < winner.item->manifest->version);
        if (winner.item != &item && !winnerInPlace) {
          step.action = Action::Skip;
          step.broughtBy = winner.file->shown;
          if (winner.item->manifest->version != m.version)
            file.warnings.push_back(Quoted(item) + " is left out: \"" + winner.file->shown + "\" brings version " +
                                    winner.item->manifest->version.ToString());
        } else if (old) {
          step.existing = old->path;
          step.existingVersion = old->manifest.version.ToString();
          if (old->manifest.version == m.version) {
            step.action = Action::Skip;
          } else if (m.version < old->manifest.version) {
            step.action = Action::Skip;
            step.keptNewer = true;
          } else {
            step.action = Action::Replace;
          }
        }
        if (step.action != Action::Skip)
          for (std::size_t d = 0; d < m.dependencies.size(); ++d) {
            const std::string& dep = m.dependencies[d];
            const std::string version = d < m.dependencyVersions.size() ? m.dependencyVersions[d] : std::string();
            // What the set brings or the game holds, at its highest: a newer one serves, an older one does not.
            std::optional<PackVersion> have = installed.HighestAnywhere(dep);
            if (auto b = best.find(dep); b != best.end() && (!have || *have < b->second.item->manifest->version))
              have = b->second.item->manifest->version;
            const std::optional<PackVersion> wanted = version.empty() ? std::nullopt : PackVersion::Parse(version);
            if (have && !(wanted && *have < *wanted)) continue;
            auto known = namesSeen.find(dep);
            std::string what = known != namesSeen.end() && !known->second.empty() ? "\"" + known->second + "\" (" : "a pack (";
            what += "uuid " + dep + (version.empty() ? "" : ", version " + version) + ")";
            file.warnings.push_back("\"" + item.name + "\" needs " + what +
                                    (have ? ", but only version " + have->ToString() +
                                                " is among the files imported or installed; the game will "
                                          : ", which is neither among the files imported nor installed; the game will ") +
                                    "ask for it when a world turns \"" + item.name + "\" on");
          }
      }
      file.steps.push_back(std::move(step));
    }
    const bool nothing = std::all_of(file.steps.begin(), file.steps.end(),
                                     [](const Step& s) { return s.action == Action::Skip && s.broughtBy.empty(); });
    if (nothing && !file.steps.empty()) {
      file.failure = NothingToDo(file.steps);
      file.steps.clear();
      continue;
    }
    for (const Step& s : file.steps)
      if (s.keptNewer)
        file.warnings.push_back("A newer version (" + s.existingVersion + ") of \"" + s.item.name +
                                "\" is installed and is kept; this file's version " +
                                s.item.manifest->version.ToString() + " is left out");
  }
}

std::vector<Step> Plan(std::vector<StagedItem> items, const GamePluginSettings& settings,
                       std::vector<std::string>& warnings) {
  std::vector<PlannedFile> files(1);
  files[0].items = std::move(items);
  PlanSet(files, settings);
  warnings.insert(warnings.end(), files[0].warnings.begin(), files[0].warnings.end());
  if (files[0].failure) throw *files[0].failure;
  return std::move(files[0].steps);
}

std::string FolderBase(const Step& step, const std::string& saveName, const std::string& fileStem) {
  const std::string& stem = step.item.stem.empty() ? fileStem : step.item.stem;
  for (const std::string* candidate : {&saveName, &step.item.name, &stem}) {
    std::string name = SanitizeFolderName(*candidate);
    if (!name.empty()) return name;
  }
  return step.item.kind == PackKind::World ? "World" : "Pack";
}

}  // namespace Engine::Importer
