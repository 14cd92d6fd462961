// What is in the game's data folder, as the pack screens show it: every behaviour, resource
// and skin pack, template and world, with a one-line status, the pack's description, its
// dependencies (present or missing), the worlds that have it on, and the problems found.
//
// Any thread: ReadPackInventory reads files, after waiting for a change running in the folder (and
// settling one a killed process left), so the screens call it on a worker.
//
//   auto inventory = Quillfen::ReadPackInventory(gameDir, gameVersion);
//   for (const auto& pack : inventory.packs) Log::Info(pack.name + ": " + pack.statusKey);
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/gameplugin/PackKind.h"
#include "platform/gameplugin/PackVersion.h"

namespace Quillfen {

// What is wrong with a pack, by a code that stays the same between versions.
enum class PackProblemCode {
  MissingDependency,
  NotOnInAnyWorld,
  DuplicateUuid,
  WrongFolder,
  Damaged,
  NeedsNewerGame,
};

struct PackProblem {
  PackProblemCode code = PackProblemCode::Damaged;
  // What the phrase needs: the missing pack's uuid, the folder a pack belongs in, the damage.
  std::string detail;
};

// The stable text of a code: "missing-dependency", "wrong-folder", ...
const char* PackProblemCodeName(PackProblemCode code);

struct PackDependency {
  std::string uuid;
  std::string name;  // empty when it is not installed
  bool present = false;
};

struct PackWorld {
  std::string name;
  std::string folderName;
};

enum class PackStatus { Fine, OnInWorlds, Needs, Damaged, NeedsNewerGame };

struct PackRow {
  Engine::PackKind kind = Engine::PackKind::Resource;  // of the folder it is kept in
  std::string name;
  std::string version;   // empty for worlds and damaged packs
  std::string uuid;      // empty for worlds and damaged packs
  std::string description;
  std::filesystem::path folder;
  std::filesystem::path icon;  // empty when it has none
  PackStatus status = PackStatus::Fine;
  std::string statusDetail;  // the missing pack for Needs
  int worldCount = 0;        // worlds that have it on
  std::vector<PackDependency> dependencies;
  std::vector<PackWorld> worlds;        // that have it on
  std::vector<std::string> neededBy;    // names of installed packs that depend on it
  std::vector<PackProblem> problems;
  bool removable() const { return kind != Engine::PackKind::World && !uuid.empty(); }
  // Behaviour and resource packs are turned on in a world.
  bool enableable() const {
    return (kind == Engine::PackKind::Behavior || kind == Engine::PackKind::Resource) && !uuid.empty();
  }
};

struct PackInventory {
  bool gameFolderFound = false;
  // Sorted by kind (behaviour, resource, skin, template, world), then by name ignoring case.
  std::vector<PackRow> packs;
  std::vector<PackWorld> worlds;  // by name
};

PackInventory ReadPackInventory(const std::filesystem::path& gameDir,
                                const std::optional<Engine::PackVersion>& gameVersion);

}  // namespace Quillfen
