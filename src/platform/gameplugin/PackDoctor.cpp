/*
 * Diagnoses the installed entries of one game folder in two passes. Doctor::Run first indexes
 * them, worlds by entry number and readable packs by uuid, and reads the other launchers' folders;
 * only then does it check each entry, since a check may look up any other entry. Problems and
 * dependencies are collected per entry and StatusOf boils them down to one status. What is read
 * from a world is kept in WorldFacts and shared between the world's own check and those of the
 * packs it has on.
 */
#include "platform/gameplugin/PackDoctor.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "platform/gameplugin/GameFolders.h"
#include "platform/gameplugin/InstalledPacks.h"
#include "platform/gameplugin/NbtReader.h"
#include "platform/gameplugin/PackManager.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

std::string Quote(const std::string& name) { return "\"" + name + "\""; }

// Which of the game's lists a pack is turned on in, and which copies count as one pack.
int ListOf(PackKind kind) {
  // A uuid found under two different numbers is not a duplicate: a behavior pack and a resource
  // pack may share one without a problem. A kind not named here counts with the resource packs.
  switch (kind) {
    case PackKind::Behavior: return 0;
    case PackKind::Resource: return 1;
    case PackKind::Skin: return 2;
    case PackKind::WorldTemplate: return 3;
    case PackKind::World: return 4;
  }
  return 1;
}

bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // equivalent() sees through symbolic links but fails when a path does not exist; the comparison
  // of normalized absolute paths then decides, so "/a/./b" still matches "/a/b".
  if (fs::equivalent(a, b, ec)) return true;
  return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

// Run fills `on` for every world up front; the other fields wait for ReadLevel, so level.dat is
// read at most once per world, and only when a check asks for it.
struct WorldFacts {
  WorldPacksOn on;
  bool levelRead = false;
  std::optional<bool> betaApis;  // none: level.dat could not be read
  std::string levelError;
};

// Good for one Run, which moves the report out. Entries are referred to by their index throughout,
// so report_.entries must not be reordered or resized once indexing has begun.
class Doctor {
 public:
  Doctor(const fs::path& gameDir, std::vector<InstalledEntry> entries, const DoctorOptions& options)
      : options_(options) {
    report_.gameDir = gameDir;
    report_.entries = std::move(entries);
  }

  DoctorReport Run() {
    const auto& entries = report_.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].IsWorld()) {
        WorldFacts facts;
        facts.on = ReadWorldPacksOn(entries[i].folder);
        worlds_.emplace(i, std::move(facts));
      } else if (!entries[i].Damaged()) {
        // Damaged packs stay out of the index, so they neither satisfy a dependency nor count as a
        // second copy.
        byUuid_[entries[i].uuid].push_back(i);
      }
    }
    FindOtherGameFolders();
    report_.packs.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      PackDiagnosis& d = report_.packs[i];
      d.entry = i;
      if (entries[i].IsWorld()) World(i, d);
      else Pack(i, d);
      // Must follow the checks: the status is worked out from the problems, dependencies and
      // worlds they recorded.
      d.status = StatusOf(d);
    }
    // Waits until all entries are checked, because a pack late in the list can depend on an early
    // one.
    for (auto& [entry, dependents] : neededBy_) report_.packs[entry].neededBy = std::move(dependents);
    return std::move(report_);
  }

 private:
  // Gives the first readable copy in entry order, or null when there is none. The pointer refers
  // into report_.entries.
  const InstalledEntry* Installed(const std::string& uuid) const {
    auto it = byUuid_.find(uuid);
    return it == byUuid_.end() ? nullptr : &report_.entries[it->second.front()];
  }

  void Pack(std::size_t i, PackDiagnosis& d) {
    const InstalledEntry& e = report_.entries[i];
    if (e.Damaged()) {
      d.problems.push_back({ProblemCode::Damaged,
                            fmt::format("{}: the game cannot read this pack; import it again from its file, or "
                                        "remove it (quillfen remove \"{}\")",
                                        e.damage, e.folder.filename().string()),
                            e.damage, {}});
      // Nothing more is checked: this entry was not put in byUuid_, so the at() below would throw
      // for a uuid no readable pack has.
      return;
    }
    if (e.manifestKind != e.kind)
      d.problems.push_back({ProblemCode::WrongFolder,
                            fmt::format("It is a {} but is kept in {}, where the game does not load it; move it to {}",
                                        KindWords(e.manifestKind), e.folder.parent_path().filename().string(),
                                        e.development && !DevelopmentFolder(e.manifestKind).empty()
                                            ? DevelopmentFolder(e.manifestKind)
                                            : KindFolder(e.manifestKind)),
                            std::string(KindFolder(e.manifestKind)), {}});
    // The list includes the pack itself, hence the index test. Each copy reports every other one:
    // with three copies in the same list, each gets two problems.
    for (std::size_t other : byUuid_.at(e.uuid)) {
      const InstalledEntry& o = report_.entries[other];
      if (other == i || ListOf(o.kind) != ListOf(e.kind)) continue;
      const std::string where = o.folder.lexically_relative(report_.gameDir).string();
      d.problems.push_back({ProblemCode::DuplicateUuid,
                            fmt::format("Another copy ({} {}) is installed in {}; the game loads only one of them: "
                                        "remove the one you do not want",
                                        Quote(o.name), o.version, where),
                            where, {}});
    }
    for (const std::string& dep : e.dependencies) {
      DependencyState s{dep, {}, false};
      if (const InstalledEntry* found = Installed(dep)) {
        s.name = found->name;
        s.present = true;
        // All copies of the needed pack record this dependent, not just the one whose name is
        // shown.
        for (std::size_t needed : byUuid_.at(dep)) neededBy_[needed].push_back(i);
      } else {
        d.problems.push_back({ProblemCode::MissingDependency,
                              fmt::format("It needs a pack that is not installed (pack uuid {}); import the add-on's "
                                          "other half or the pack its download page names",
                                          dep),
                              dep, {}});
      }
      d.dependencies.push_back(std::move(s));
    }
    CheckGameVersion(e, d);

    if (e.kind == PackKind::Behavior || e.kind == PackKind::Resource) {
      for (auto& [w, facts] : worlds_) {
        const auto& list = e.kind == PackKind::Behavior ? facts.on.behavior : facts.on.resource;
        // Matched by uuid alone, so when two copies are installed, both are shown as on in this
        // world.
        if (std::find(list.begin(), list.end(), e.uuid) == list.end()) continue;
        const InstalledEntry& world = report_.entries[w];
        d.worldsOn.push_back({world.name, world.folder});
        CheckExperiment(e, world, facts, d);
      }
      if (e.kind == PackKind::Behavior && d.worldsOn.empty())
        d.problems.push_back({ProblemCode::NotOnInAnyWorld,
                              fmt::format("No world has it on; turn it on in a world (quillfen enable --world NAME "
                                          "\"{}\") or in the world's settings in the game",
                                          e.name),
                              {}, {}});
    }
    CheckOtherGameFolders(e, d);
  }

  // A pack without a minimum version passes. With the game's version given, only a strictly lower
  // one is a problem: a game at 1.21.50 fails a pack needing 1.21.60 but not one needing 1.21.50.
  // Without it, the newest known version stands in, and the advice is worded less firmly.
  void CheckGameVersion(const InstalledEntry& e, PackDiagnosis& d) {
    if (!e.minEngineVersion) return;
    const PackVersion& needed = *e.minEngineVersion;
    if (options_.gameVersion) {
      if (!(*options_.gameVersion < needed)) return;
      d.problems.push_back({ProblemCode::NeedsNewerGame,
                            fmt::format("It needs game version {} or newer, but the game is version {}; update the game",
                                        needed.ToString(), options_.gameVersion->ToString()),
                            needed.ToString(), {}});
    } else if (NewestKnownGameVersion() < needed) {
      d.problems.push_back({ProblemCode::NeedsNewerGame,
                            fmt::format("It needs game version {} or newer, newer than any this installer knows; update "
                                        "the game (or give --game-version if it is that new)",
                                        needed.ToString()),
                            needed.ToString(), {}});
    }
  }

  // Runs once for each world that has the pack on, so a pack can collect this problem several
  // times, with a different world as subject. Only the first beta module in the pack's list is
  // named.
  void CheckExperiment(const InstalledEntry& e, const InstalledEntry& world, WorldFacts& facts, PackDiagnosis& d) {
    auto beta = std::find_if(e.scriptModules.begin(), e.scriptModules.end(),
                             [](const ScriptModuleDependency& s) { return s.IsBeta(); });
    if (beta == e.scriptModules.end()) return;
    ReadLevel(world, facts);
    if (facts.betaApis.value_or(true)) return;  // an unreadable level.dat is the world's own problem
    d.problems.push_back({ProblemCode::NeedsExperiment,
                          fmt::format("It uses the beta script module {} {}, which runs only with the Beta APIs "
                                      "experiment; turn on Beta APIs in the settings of the world {}",
                                      beta->name, beta->version, Quote(world.name)),
                          world.name, {}});
  }

  void ReadLevel(const InstalledEntry& world, WorldFacts& facts) {
    if (facts.levelRead) return;
    // Set before the attempt, so a failed or skipped read is not tried again. In both cases
    // betaApis stays empty, which CheckExperiment takes as no finding.
    facts.levelRead = true;
    if (world.Damaged()) return;
    std::string error;
    auto level = ReadLevelDat(world.folder / "level.dat", error);
    if (!level) {
      facts.levelError = error;
      return;
    }
    const NbtValue* on = level->Path({"experiments", kBetaApisExperiment});
    // A missing key, a value that is not an integer and 0 all give false, which is a definite
    // answer and unlike the empty state left by an unreadable file.
    facts.betaApis = on && on->IsInteger() && on->integer != 0;
  }

  void World(std::size_t i, PackDiagnosis& d) {
    const InstalledEntry& w = report_.entries[i];
    WorldFacts& facts = worlds_.at(i);
    if (w.Damaged()) {
      d.problems.push_back({ProblemCode::Damaged,
                            w.damage + ": the game cannot open this world; import it again from its .mcworld file",
                            w.damage, {}});
      return;
    }
    ReadLevel(w, facts);
    // A world whose entry is not marked damaged can still fail here, when its level.dat is
    // actually parsed. Unlike the case above, the checks go on, so missing packs are listed as
    // well.
    if (!facts.levelError.empty())
      d.problems.push_back({ProblemCode::Damaged,
                            facts.levelError + ": the game may not open this world; import it again from its "
                                               ".mcworld file",
                            facts.levelError, {}});
    if (!facts.on.error.empty())
      d.problems.push_back({ProblemCode::Damaged,
                            facts.on.error + ": the game may not load this world's packs; turn them on again in the "
                                             "world's settings in the game",
                            facts.on.error, {}});
    for (const auto* list : {&facts.on.behavior, &facts.on.resource}) {
      for (const std::string& uuid : *list) {
        DependencyState s{uuid, {}, false};
        if (const InstalledEntry* found = Installed(uuid)) {
          s.name = found->name;
          s.present = true;
        } else {
          d.problems.push_back({ProblemCode::MissingDependency,
                                fmt::format("The world has a pack on that is not installed (pack uuid {}); import "
                                            "that pack, or the game will say it is missing",
                                            uuid),
                                uuid, {}});
        }
        d.dependencies.push_back(std::move(s));
      }
    }
  }

  // Leaves others_ empty, and so turns the two-folder check off, unless the diagnosed folder is
  // itself one of the candidates. Has to run before the packs are checked.
  void FindOtherGameFolders() {
    std::vector<fs::path> places = options_.gameFolders ? *options_.gameFolders : GameFolderCandidates();
    std::vector<fs::path> existing;
    bool ours = false;
    for (const fs::path& p : places) {
      std::error_code ec;
      if (!fs::is_directory(p, ec)) continue;
      if (SameFolder(p, report_.gameDir)) ours = true;
      else if (std::none_of(existing.begin(), existing.end(), [&](const fs::path& q) { return SameFolder(p, q); }))
        existing.push_back(p);
    }
    if (!ours) return;
    for (const fs::path& other : existing) {
      OtherFolder f{other, {}};
      // options_.inventory is not passed on, so it applies to the diagnosed folder only.
      for (const InstalledEntry& e : ListInstalled(other))
        if (!e.IsWorld() && !e.Damaged()) f.packs.emplace(e.uuid, ListOf(e.kind));
      others_.push_back(std::move(f));
    }
  }

  void CheckOtherGameFolders(const InstalledEntry& e, PackDiagnosis& d) {
    for (const OtherFolder& other : others_) {
      auto [from, to] = other.packs.equal_range(e.uuid);
      // The same uuid in another list does not count as having the pack: if the other folder holds
      // only a resource pack with this uuid, a behavior pack is still reported. An unknown uuid
      // gives an empty range and is reported too.
      if (std::any_of(from, to, [&](const auto& kv) { return kv.second == ListOf(e.kind); })) continue;
      d.problems.push_back({ProblemCode::TwoGameFolders,
                            fmt::format("The other launcher's game folder {} does not have it; if you play with that "
                                        "launcher, import the pack there too (quillfen import --game-dir \"{}\" FILE)",
                                        other.folder.string(), other.folder.string()),
                            other.folder.string(), {}});
    }
  }

  // The first match wins, so the order of the tests is the order of seriousness. Writes d.needs
  // only when it returns Needs.
  static PackStatus StatusOf(PackDiagnosis& d) {
    auto has = [&](ProblemCode code) {
      return std::any_of(d.problems.begin(), d.problems.end(), [&](const PackProblem& p) { return p.code == code; });
    };
    if (has(ProblemCode::Damaged)) return PackStatus::Damaged;
    if (has(ProblemCode::NeedsNewerGame)) return PackStatus::ForNewerGame;
    for (const DependencyState& s : d.dependencies)
      if (!s.present) {
        // Only the first missing dependency is named; the rest are still found in d.problems.
        d.needs = s.name.empty() ? s.uuid : s.name;
        return PackStatus::Needs;
      }
    if (has(ProblemCode::NeedsExperiment)) {
      d.needs = "the Beta APIs experiment";
      return PackStatus::Needs;
    }
    // A pack that is merely not on anywhere yet is fine; anything else listed on its page is not.
    if (has(ProblemCode::DuplicateUuid) || has(ProblemCode::WrongFolder) || has(ProblemCode::TwoGameFolders))
      return PackStatus::Attention;
    return d.worldsOn.empty() ? PackStatus::Fine : PackStatus::OnInWorlds;
  }

  struct OtherFolder {
    fs::path folder;
    // A multimap, because one uuid can occur in several lists of the same folder.
    std::multimap<std::string, int> packs;  // uuid, list
  };

  DoctorOptions options_;
  DoctorReport report_;
  std::map<std::size_t, WorldFacts> worlds_;
  std::map<std::string, std::vector<std::size_t>> byUuid_;
  std::map<std::size_t, std::vector<std::size_t>> neededBy_;
  std::vector<OtherFolder> others_;
};

}  // namespace

std::string_view ProblemCodeId(ProblemCode code) {
  switch (code) {
    case ProblemCode::MissingDependency: return "missing-dependency";
    case ProblemCode::NotOnInAnyWorld: return "not-on-in-any-world";
    case ProblemCode::DuplicateUuid: return "duplicate-uuid";
    case ProblemCode::WrongFolder: return "wrong-folder";
    case ProblemCode::Damaged: return "damaged";
    case ProblemCode::NeedsNewerGame: return "needs-newer-game";
    case ProblemCode::NeedsExperiment: return "needs-experiment";
    case ProblemCode::TwoGameFolders: return "two-game-folders";
  }
  // Reached only by a value outside the enumerators.
  return "damaged";
}

std::size_t DoctorReport::ProblemCount() const {
  std::size_t n = 0;
  // Counts every problem, including NotOnInAnyWorld, which on its own leaves a pack's status at
  // Fine.
  for (const PackDiagnosis& d : packs) n += d.problems.size();
  return n;
}

// Consulted by CheckGameVersion only when the options give no game version. Set too low, it makes
// packs for a current game look too new.
PackVersion NewestKnownGameVersion() { return PackVersion{1, 21, 100, {}}; }

DoctorReport Diagnose(const fs::path& gameDir, const DoctorOptions& options) {
  return Diagnose(gameDir, ListInstalled(gameDir, options.inventory), options);
}

// The entries keep their order, so packs[i] in the report describes entries[i] as passed in.
DoctorReport Diagnose(const fs::path& gameDir, std::vector<InstalledEntry> entries, const DoctorOptions& options) {
  return Doctor(gameDir, std::move(entries), options).Run();
}

}  // namespace Engine
