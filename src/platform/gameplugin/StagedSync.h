// Puts what an import wrote on disk before its name appears in the game's folder: every file and
// folder below a staging folder is fsynced, on helper threads when there are many, instead of
// syncing the whole file system (which would wait for every other program's unsaved data too).
// Folders are opened relative to their parent's descriptor, so any depth works.
//
// Any thread. Internal to the importer.
#pragma once

namespace Engine::Importer {

// 0, or the errno of the first fsync (or open) that failed.
int SyncTree(int rootFd);

}  // namespace Engine::Importer
