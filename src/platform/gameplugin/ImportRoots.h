// Finding the roots of an import: unpacks the file (and the archives it holds) into the staging
// folder and finds the packs and worlds in what came out (FindPackRoots), each read and named.
// Refuses (ImportFailure) what holds no pack or world, a broken one (naming its folder), or a
// root inside a pack. Internal to the importer.
//
// PeekItems finds the same roots without writing anything, from the archive's directory and
// the few small files that name each root, for deciding early that an import has nothing to do.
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
  Staging& staging_;
  ExtractBudget& budget_;
  std::string fileStem_;
};

// The items Unpacker::Unpack would find in the archive at `fileFd`, read without unpacking; their
// `folder` is empty. Throws ImportFailure where Unpack would, or where the budget is passed.
std::vector<StagedItem> PeekItems(int fileFd, FileType type, const std::string& fileStem, ExtractBudget& budget);

}  // namespace Engine::Importer
