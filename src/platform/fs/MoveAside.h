// Moving a folder out of sight, for callers that delete it afterwards, and deleting folder trees
// of any depth.
//
// MakeAsideFolder makes a new empty hidden folder (".quillfen-old-XXXXXX") for a folder to be
// renamed into as "pack" (by one change of the game's folder, GameFolderCommit); the folder is
// made first, so no other name can be taken in between. Should the caller be killed before it
// deletes it, whoever cleans the parent folder recognises the name by kAsidePrefix.
//
// Any thread; no state.
//
//   std::filesystem::path aside = Engine::Fs::MakeAsideFolder(packDir.parent_path());
//   if (aside.empty()) return Fail(std::strerror(errno));
//   ... rename packDir to aside / "pack" ...
//   Engine::Fs::RemoveTree(aside);
#pragma once

#include <filesystem>
#include <string_view>

namespace Engine::Fs {

inline constexpr std::string_view kAsidePrefix = ".quillfen-old-";

// A new empty hidden folder in `parent`; an empty path with errno set when it cannot be made.
std::filesystem::path MakeAsideFolder(const std::filesystem::path& parent);

// Removes a file, a link or a whole folder tree at any depth: folders are opened relative to
// their parent's descriptor, so a tree deeper than the longest path the kernel takes goes too.
// Links are removed, never followed. Returns 0, or the errno of the first failure (what could
// be removed is removed); a path that does not exist is 0.
int RemoveTree(const std::filesystem::path& path);

}  // namespace Engine::Fs
