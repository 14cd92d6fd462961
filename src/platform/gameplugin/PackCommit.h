// Committing an import: every pack of it goes into place in one change of the game's folder
// (GameFolderCommit), fresh under a free name or in exchange for its installed version. Internal
// to the importer.
#pragma once

#include <string>
#include <vector>

#include "platform/gameplugin/ImportPlan.h"
#include "platform/gameplugin/PackImporter.h"

namespace Engine::Importer {

// Returns where each step's pack went (where it would go, in a dry run, which moves nothing).
// A failure leaves the game's folder as it was and throws ImportFailure. `what` names the
// change in the log, should a later command have to complete it.
std::vector<ImportedItem> Commit(std::vector<Step>& steps, const GamePluginSettings& settings,
                                 const std::string& saveName, const std::string& fileStem, bool dryRun,
                                 const std::string& what);

}  // namespace Engine::Importer
