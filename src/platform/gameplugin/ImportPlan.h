// Planning an import: for each pack found, whether it goes in fresh, replaces an installed
// version or is there already, checked against what the game's folder holds and the game's
// version. Internal to the importer.
//
// The files of one import are one set: a pack's dependency may come from any of them, in any
// order; a pack in two files goes in once, at the highest version. A dependency found nowhere
// does not stop the pack (the game, too, imports it and complains only when a world turns it
// on): it is a warning naming what is missing. A pack installed at a newer version than the
// file's is kept, with a warning, while the file's other packs go in. A file is refused on its
// own (its failure set) when something in it cannot go in, or when it would change nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/gameplugin/GamePluginSettings.h"
#include "platform/gameplugin/ImportCommon.h"
#include "platform/gameplugin/ImportFailure.h"

namespace Engine::Importer {

enum class Action { Install, Replace, Skip };

struct Step {
  StagedItem item;
  Action action = Action::Install;
  std::filesystem::path existing;  // the installed pack that Replace swaps out, or that Skip found
  std::string existingVersion;
  bool keptNewer = false;  // Skip: the installed version is newer and stays
  std::string broughtBy;   // Skip: another file of the import brings this pack (its name)
};

// One file of an import, as the plan sees it.
struct PlannedFile {
  std::string shown;  // the file's name, for what the others say about it
  std::vector<StagedItem> items;
  std::optional<ImportFailure> failure;  // refused, before the plan or by it
  std::vector<Step> steps;               // when not refused: one per item, in order
  std::vector<std::string> warnings;
};

void PlanSet(std::vector<PlannedFile>& files, const GamePluginSettings& settings);

// One file alone; throws its failure. Warnings that do not stop the import are added to `warnings`.
std::vector<Step> Plan(std::vector<StagedItem> items, const GamePluginSettings& settings,
                       std::vector<std::string>& warnings);

// The folder name a new pack gets: the save name, else the pack's name, else the file's.
std::string FolderBase(const Step& step, const std::string& saveName, const std::string& fileStem);

}  // namespace Engine::Importer
