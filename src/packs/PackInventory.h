// What is in the game's data folder, as the pack screens show it: every behaviour, resource
// and skin pack (development ones too), template and world, with the doctor's findings (its
// one-line status, dependencies present or missing, the worlds that have it on, the problems
// with their codes), the description from its manifest, and the installed packs that need it.
//
// Any thread: ReadPackInventory reads files (and the inventory's index file), after waiting for
// a change running in the folder and settling one a killed process left, so the screens call it
// on a worker.
//
//   auto inventory = Quillfen::ReadPackInventory(gameDir, options);
//   for (const auto& pack : inventory.packs) Log::Info(pack.name);
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gameplugin/PackDoctor.h"
#include "platform/gameplugin/PackKind.h"

namespace Quillfen {

struct PackProblem {
  Engine::ProblemCode code = Engine::ProblemCode::Damaged;
  std::string detail;  // what the sentence names: the missing pack, the version, the world, ...
  std::string advice;  // the doctor's English sentence, for the log
};

struct PackDependency {
  std::string uuid;
  std::string name;  // empty when it is not installed
  bool present = false;
};

struct PackWorld {
  std::string name;
  std::string folderName;
};

struct PackRow {
  Engine::PackKind kind = Engine::PackKind::Resource;  // of the folder it is kept in
  bool development = false;
  std::string name;
  std::string version;  // empty for worlds and damaged packs
  std::string uuid;     // empty for worlds and damaged packs
  std::string description;
  std::filesystem::path folder;
  std::filesystem::path icon;  // empty when it has none
  Engine::PackStatus status = Engine::PackStatus::Fine;
  std::string needs;  // Needs: the missing pack's name, else its uuid
  bool needsExperiment = false;  // Needs: the Beta APIs experiment rather than a pack
  std::vector<PackDependency> dependencies;
  std::vector<PackWorld> worlds;      // that have it on
  std::vector<std::string> neededBy;  // names of installed packs that depend on it
  std::vector<PackProblem> problems;
  bool removable() const { return kind != Engine::PackKind::World && !uuid.empty(); }
  // Behaviour and resource packs are turned on in a world.
  bool enableable() const {
    return (kind == Engine::PackKind::Behavior || kind == Engine::PackKind::Resource) && !uuid.empty();
  }
};

struct PackInventory {
  bool gameFolderFound = false;
  // By kind (behaviour, resource, skin, template, world), then by name ignoring case.
  std::vector<PackRow> packs;
  std::vector<PackWorld> worlds;  // those a pack can be turned on in, by name
};

PackInventory ReadPackInventory(const std::filesystem::path& gameDir, const Engine::DoctorOptions& options);

}  // namespace Quillfen
