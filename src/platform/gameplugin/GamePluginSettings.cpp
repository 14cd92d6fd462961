#include "platform/gameplugin/GamePluginSettings.h"

#include "platform/gameplugin/GameFolders.h"

namespace Engine {

std::filesystem::path GamePluginSettings::DefaultGameDir() {
  std::vector<std::filesystem::path> candidates = GameFolderCandidates();
  std::filesystem::path found = FindGameFolder(candidates);
  // None yet: the first place, so the plugin reports the game as not installed until it appears.
  return found.empty() ? candidates.front() : found;
}

}  // namespace Engine
