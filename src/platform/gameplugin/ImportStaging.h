// Staging an import: the hidden folder inside the game's folder that the import is unpacked
// into, so that one rename per pack puts it in place; what killed imports left there; and the
// copy into a staging folder of its own for a kind folder on another file system. Internal to
// the importer.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "platform/gameplugin/ImportPlan.h"
#include "platform/gameplugin/UniqueFd.h"

namespace Engine::Importer {

// The hidden folder an import is unpacked into; removed with everything left in it.
class Staging {
 public:
  explicit Staging(const std::filesystem::path& parent);
  ~Staging();
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  int Fd() const { return fd_.Get(); }

  // A new empty folder inside, for one archive's content.
  std::filesystem::path NewFolder(UniqueFd& fd);

 private:
  std::filesystem::path path_;
  UniqueFd fd_;
  int next_ = 0;
};

// Whether a name in the game's folder is one of the importer's hidden temporaries.
bool IsOurTemporary(const std::string& name);

// Removes what killed imports and removals left. Runs under the game folder's lock, so every
// temporary found belongs to one that died.
void RemoveStaleTemporaries(const std::filesystem::path& gameDir);

// Staging folders in kind folders on another file system, by kind folder.
using AcrossStagings = std::map<std::filesystem::path, std::unique_ptr<Staging>>;

// Copies what goes to a kind folder that no rename from `staging` reaches into a staging folder
// of its own there (made in `across`), and points the step at the copy; syncs those.
void BringAcross(std::vector<Step>& steps, const std::filesystem::path& gameDir, const Staging& staging,
                 AcrossStagings& across);

// Puts what was unpacked on disk before its name is in the game's folder.
void SyncStaged(const Staging& staging, std::uint64_t written = 0);

}  // namespace Engine::Importer
