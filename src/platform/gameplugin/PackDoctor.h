// Why a pack will not show up in the game: checks of everything installed in one game folder,
// each problem with a stable code and one sentence of what to do, and for each pack what a
// screen shows of it (a status, its dependencies, the worlds that have it on). No printing: the
// command line and the screens put it into words and pictures of their own.
//
// Any thread (the screens run it on a worker); it reads the game folder and each world's pack
// lists and level.dat, and writes nothing but the inventory's index file when one is given.
//
//   Engine::DoctorOptions options;
//   options.gameVersion = settings.gameVersion;
//   Engine::DoctorReport report = Engine::Diagnose(gameDir, options);
//   for (const Engine::PackDiagnosis& d : report.packs)
//     for (const Engine::PackProblem& p : d.problems) Print(ProblemCodeId(p.code), p.advice);
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gameplugin/PackInventory.h"

namespace Engine {

enum class ProblemCode {
  MissingDependency,  // a pack it needs is not installed
  NotOnInAnyWorld,    // a behaviour pack no world has on
  DuplicateUuid,      // two installed copies: the game loads one of them
  WrongFolder,        // a behaviour pack in resource_packs, or the other way
  Damaged,            // manifest.json (a world's level.dat) cannot be read
  NeedsNewerGame,     // min_engine_version above the game's version
  NeedsExperiment,    // a beta script module in a world without the Beta APIs experiment
  TwoGameFolders,     // both launchers' folders exist and the pack is in only one
};

// "missing-dependency", "not-on-in-any-world", "duplicate-uuid", "wrong-folder", "damaged",
// "needs-newer-game", "needs-experiment", "two-game-folders".
std::string_view ProblemCodeId(ProblemCode code);

struct PackProblem {
  ProblemCode code;
  std::string advice;   // English: what is wrong and what to do, for the command line
  // What the problem names, for a screen that words it in its own language:
  std::string subject;  // missing-dependency: the missing pack's uuid; duplicate-uuid: the other
                        // copy's folder; damaged: the reason; needs-newer-game: the version
                        // needed; needs-experiment: the world's name; two-game-folders: the
                        // folder it is missing from
  std::string subjectName;  // missing-dependency: the pack's name when the doctor knows it
};

struct DependencyState {
  std::string uuid;
  std::string name;  // of the installed pack; empty when missing
  bool present = false;
};

struct WorldRef {
  std::string name;
  std::filesystem::path folder;
};

// The one-line status of a pack on a screen, most serious first.
enum class PackStatus {
  Damaged,       // "damaged"
  ForNewerGame,  // "for a newer game"
  Needs,         // "needs X": X is `needs`
  Attention,     // "needs attention": another problem (a second copy, the wrong folder...)
  OnInWorlds,    // "on in N worlds": N is worldsOn.size()
  Fine,          // "fine"
};

struct PackDiagnosis {
  std::size_t entry = 0;  // index into DoctorReport::entries
  PackStatus status = PackStatus::Fine;
  std::string needs;      // Needs: the missing pack's name (else its uuid), or "the Beta APIs experiment"
  std::vector<PackProblem> problems;
  std::vector<DependencyState> dependencies;  // in the manifest's order
  std::vector<WorldRef> worldsOn;             // worlds whose lists name it (packs only)
  // Entries (indices into DoctorReport::entries) of the installed packs that depend on it: a
  // removal without force refuses it while any is installed and no other copy of it is.
  std::vector<std::size_t> neededBy;
};

struct DoctorOptions {
  // The game's version when known; else only packs for a version newer than any game this
  // installer knows count as needing a newer game.
  std::optional<PackVersion> gameVersion;
  // The launchers' game folders, for two-game-folders (default: GameFolderCandidates()). The
  // check runs when two or more of them exist and the diagnosed folder is one of them.
  std::optional<std::vector<std::filesystem::path>> gameFolders;
  InventoryOptions inventory;
};

struct DoctorReport {
  std::filesystem::path gameDir;
  std::vector<InstalledEntry> entries;  // as ListInstalled gives them
  std::vector<PackDiagnosis> packs;     // one per entry, in the same order
  std::size_t ProblemCount() const;
};

// Reads the game folder and checks everything in it.
DoctorReport Diagnose(const std::filesystem::path& gameDir, const DoctorOptions& options = {});
// Checks entries already read (by ListInstalled of the same folder).
DoctorReport Diagnose(const std::filesystem::path& gameDir, std::vector<InstalledEntry> entries,
                      const DoctorOptions& options = {});

// The newest game version this installer knows of.
PackVersion NewestKnownGameVersion();

// The level.dat key of the Beta APIs experiment, under "experiments".
inline constexpr std::string_view kBetaApisExperiment = "gametest";

}  // namespace Engine
