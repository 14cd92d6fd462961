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
    if (it == cache_.end()) it = cache_.emplace(kind, ListInstalledPacks(gameDir_, kind)).first;
    return it->second;
  }
  // The highest installed version of the pack, if any.
  const InstalledPack* Find(PackKind kind, const std::string& uuid) {
    const InstalledPack* best = nullptr;
    for (const InstalledPack& p : Of(kind))
      if (p.manifest.uuid == uuid && (!best || best->manifest.version < p.manifest.version)) best = &p;
    return best;
  }
  bool HasAnywhere(const std::string& uuid) {
    for (const PackKindInfo& info : PackKinds())
      if (info.marker == "manifest.json" && Find(info.kind, uuid)) return true;
    return false;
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

// Whether every pack of the file is installed at its version or a newer one.
bool AllInPlace(const std::vector<StagedItem>& items, InstalledIndex& installed) {
  return std::all_of(items.begin(), items.end(), [&](const StagedItem& item) {
    if (!item.manifest) return false;
    const InstalledPack* old = installed.Find(item.kind, item.manifest->uuid);
    return old && !(old->manifest.version < item.manifest->version);
  });
}

}  // namespace

std::vector<Step> Plan(std::vector<StagedItem> items, const GamePluginSettings& settings,
                       std::vector<std::string>& warnings) {
  InstalledIndex installed(settings.gameDir);
  std::set<std::string> inFile;
  for (const StagedItem& item : items)
    if (item.manifest && !inFile.insert(item.manifest->uuid).second)
      throw ImportFailure("The add-on holds the same pack twice (\"" + item.name + "\")");

  const bool allInPlace = AllInPlace(items, installed);
  std::vector<Step> steps;
  for (StagedItem& item : items) {
    Step step;
    if (item.manifest) {
      const PackManifest& m = *item.manifest;
      if (m.minEngineVersion && !settings.gameVersion) {
        if (kNewestKnownGame < *m.minEngineVersion)
          warnings.push_back("\"" + item.name + "\" needs game " + m.minEngineVersion->ToString() +
                             " or newer; the game's version is unknown");
      } else if (m.minEngineVersion && *settings.gameVersion < *m.minEngineVersion) {
        throw ImportFailure("\"" + item.name + "\" needs game version " +
                            m.minEngineVersion->ToString() + " or newer, but the game is version " +
                            settings.gameVersion->ToString());
      }
      if (const InstalledPack* old = installed.Find(item.kind, m.uuid)) {
        step.existing = old->path;
        step.existingVersion = old->manifest.version.ToString();
        if (old->manifest.version == m.version) {
          step.action = Action::Skip;
        } else if (m.version < old->manifest.version) {
          throw ImportFailure("A newer version (" + step.existingVersion + ") of \"" + item.name +
                                  "\" is already installed; remove it in the game first to install "
                                  "version " + m.version.ToString(),
                              false, allInPlace);
        } else {
          step.action = Action::Replace;
        }
      }
      if (step.action != Action::Skip)
        for (const std::string& dep : m.dependencies)
          if (!inFile.count(dep) && !installed.HasAnywhere(dep))
            throw ImportFailure("\"" + item.name + "\" needs another pack that is neither in this "
                                "file nor installed (pack uuid " + dep + ")");
    }
    step.item = std::move(item);
    steps.push_back(std::move(step));
  }

  if (std::all_of(steps.begin(), steps.end(), [](const Step& s) { return s.action == Action::Skip; })) {
    const fs::path kindDir = settings.gameDir / KindFolder(steps[0].item.kind);
    if (steps.size() == 1)
      throw ImportFailure("This pack is already installed (" + Quoted(steps[0].item) + " in " +
                              (fs::path(KindFolder(steps[0].item.kind)) / steps[0].existing.filename()).string() + ")",
                          true);
    std::string names;
    for (const Step& s : steps) names += (names.empty() ? "" : ", ") + Quoted(s.item);
    throw ImportFailure("These packs are already installed: " + names, true);
  }
  return steps;
}

std::string FolderBase(const Step& step, const std::string& saveName, const std::string& fileStem) {
  for (const std::string* candidate : {&saveName, &step.item.name, &fileStem}) {
    std::string name = SanitizeFolderName(*candidate);
    if (!name.empty()) return name;
  }
  return step.item.kind == PackKind::World ? "World" : "Pack";
}

}  // namespace Engine::Importer
