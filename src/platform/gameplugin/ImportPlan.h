// Planning an import: for each pack found, whether it goes in fresh, replaces an installed
// version or is there already, checked against what the game's folder holds and the game's
// version. Refuses the whole import (ImportFailure) before anything is written. Internal to the
// importer.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gameplugin/GamePluginSettings.h"
#include "platform/gameplugin/ImportCommon.h"

namespace Engine::Importer {

enum class Action { Install, Replace, Skip };

struct Step {
  StagedItem item;
  Action action = Action::Install;
  std::filesystem::path existing;  // the installed pack that Replace swaps out, or that Skip found
  std::string existingVersion;
};

// Warnings that do not stop the import are added to `warnings`.
std::vector<Step> Plan(std::vector<StagedItem> items, const GamePluginSettings& settings,
                       std::vector<std::string>& warnings);

// The folder name a new pack gets: the save name, else the pack's name, else the file's.
std::string FolderBase(const Step& step, const std::string& saveName, const std::string& fileStem);

}  // namespace Engine::Importer
