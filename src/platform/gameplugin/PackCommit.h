// Committing a change to the game's folder: moving staged packs into place (fresh, or in
// exchange for the installed version), and taking back what was moved when a step fails.
// Internal to the importer and the pack manager.
#pragma once

#include <string>
#include <vector>

#include "platform/gameplugin/ImportPlan.h"
#include "platform/gameplugin/PackImporter.h"

namespace Engine::Importer {

// Returns where each step's pack went (where it would go, in a dry run). Any failure takes back
// what was already moved and throws.
std::vector<ImportedItem> Commit(std::vector<Step>& steps, const GamePluginSettings& settings,
                                 const std::string& saveName, const std::string& fileStem, bool dryRun);

// Syncs the kind folders the items went into, so the renames reach the disk; failures are logged.
void SyncFolders(const std::filesystem::path& gameDir, const std::vector<ImportedItem>& items);

}  // namespace Engine::Importer
