// What the importer's stages share: the kinds of input file, a pack found in what was unpacked,
// and the one way a write into the game's folder fails. Internal to the importer (PackImporter.h
// is its interface).
//
// The stages, in order: finding the roots in what was unpacked (ImportRoots), planning what each
// does to the game's folder (ImportPlan), staging it where one rename puts it in place
// (ImportStaging), and committing (PackCommit).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gameplugin/PackManifest.h"

namespace Engine::Importer {

// The hidden folder an import is unpacked into, beside the kind folders.
inline constexpr std::string_view kStagingPrefix = ".quillfen-import-";

// What an input holds: a pack of any kind (.mcpack), several (.mcaddon, a folder), or one of the
// kinds that have a file type of their own.
enum class FileType { Pack, Addon, World, Template };

// The extension in lower case, with its dot.
std::string Extension(const std::filesystem::path& p);
std::optional<FileType> TypeOf(const std::string& ext);
// ".mcpack, .mcaddon, ... or .mctemplate", for the message that refuses another type.
std::string KnownExtensions();

// Throws the ImportFailure for a write that failed with `err`; `what` names where.
[[noreturn]] void CannotWrite(const std::string& what, int err);

// One pack or world found in what was unpacked.
struct StagedItem {
  PackKind kind = PackKind::Resource;
  std::filesystem::path folder;
  std::optional<PackManifest> manifest;  // none for worlds
  std::string name;                      // for the user, also the default folder name
  std::string stem;                      // its file's or folder's name, when the name makes no folder name
  std::string where;                     // its folder in what was unpacked ("" at the top), for messages
};

}  // namespace Engine::Importer
