// Moving a folder out of sight in one step, for callers that delete it afterwards, and deleting
// folder trees of any depth.
//
// MoveAside renames `folder` into a new hidden folder beside it (".quillfen-old-XXXXXX/pack"),
// which the caller deletes; should the caller be killed first, whoever cleans the parent folder
// recognises the name by kAsidePrefix. The hidden folder is made empty first and the folder
// renamed into it, so no other name can be taken in between.
//
// Any thread; no state.
//
//   std::filesystem::path aside = Engine::Fs::MoveAside(packDir);
//   if (aside.empty()) return Fail(std::strerror(errno));
//   Engine::Fs::RemoveTree(aside);
#pragma once

#include <filesystem>
#include <string_view>

namespace Engine::Fs {

inline constexpr std::string_view kAsidePrefix = ".quillfen-old-";

// Returns the hidden folder, which holds the moved folder as "pack", or an empty path with
// errno set.
std::filesystem::path MoveAside(const std::filesystem::path& folder);

// A new empty hidden folder in `parent` of the same name form, for a caller that moves
// something into it later; an empty path with errno set when it cannot be made.
std::filesystem::path MakeAsideFolder(const std::filesystem::path& parent);

// Removes a file, a link or a whole folder tree at any depth: folders are opened relative to
// their parent's descriptor, so a tree deeper than the longest path the kernel takes goes too.
// Links are removed, never followed. Returns 0, or the errno of the first failure (what could
// be removed is removed); a path that does not exist is 0.
int RemoveTree(const std::filesystem::path& path);

}  // namespace Engine::Fs
