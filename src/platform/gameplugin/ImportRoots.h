// Finding the roots of an import: unpacks the file (and the archives an add-on holds) into the
// staging folder and finds the packs and worlds in what came out, each read and named. Refuses
// (ImportFailure) what holds no pack or a broken one. Internal to the importer.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gameplugin/ImportCommon.h"
#include "platform/gameplugin/ImportStaging.h"

namespace Engine {
struct ExtractBudget;
}

namespace Engine::Importer {

class Unpacker {
 public:
  // `fileStem` names a pack that has no name of its own.
  Unpacker(Staging& staging, ExtractBudget& budget, std::string fileStem)
      : staging_(staging), budget_(budget), fileStem_(std::move(fileStem)) {}

  // An archive of the given type, open at `fileFd`.
  std::vector<StagedItem> Unpack(int fileFd, FileType type);
  // A folder, copied through the same checks as an archive and read as an add-on.
  std::vector<StagedItem> UnpackFolder(int folderFd);

 private:
  std::vector<StagedItem> Items(const std::filesystem::path& folder, FileType type, const std::string& stem);
  std::filesystem::path Extract(int fileFd);
  StagedItem Single(const std::filesystem::path& folder, FileType type, const std::string& stem);
  void AddonItems(const std::filesystem::path& dir, bool mayDescend, std::vector<StagedItem>& items);

  Staging& staging_;
  ExtractBudget& budget_;
  std::string fileStem_;
};

}  // namespace Engine::Importer
