// Puts what an import wrote on disk before its name appears in the game's folder: every file and
// folder below a staging folder is fsynced, on helper threads when there are many, instead of
// syncing the whole file system (which would wait for every other program's unsaved data too).
// Folders are opened relative to their parent's descriptor, so any depth works. Where the import
// wrote many files and what the machine has waiting to be written would take less time than
// their fsyncs, one sync of the file system does the same for less: an fsync each costs more
// than creating a small file.
//
// Any thread. Internal to the importer.
#pragma once

#include <cstdint>

namespace Engine::Importer {

// 0, or the errno of the first fsync (or open) that failed. `written`: the bytes written below
// the folder, when known (0: unknown, and every file is fsynced).
int SyncTree(int rootFd, std::uint64_t written = 0);

}  // namespace Engine::Importer
