// Moving a folder out of sight in one step, for callers that delete it afterwards.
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
//   std::filesystem::remove_all(aside, ec);
#pragma once

#include <filesystem>
#include <string_view>

namespace Engine::Fs {

inline constexpr std::string_view kAsidePrefix = ".quillfen-old-";

// Returns the hidden folder, which holds the moved folder as "pack", or an empty path with
// errno set.
std::filesystem::path MoveAside(const std::filesystem::path& folder);

}  // namespace Engine::Fs
