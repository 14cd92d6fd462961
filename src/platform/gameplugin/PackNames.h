// The names the game shows for packs and worlds, as the importer, the listing and the commands
// print them.
//
// Any thread; reads at most one small file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

// The name the game shows for a pack: its manifest name or, when that is a translation key
// ("pack.name"), the key's text in the pack's texts/en_US.lang; formatting codes removed, ends
// trimmed, bytes that are not UTF-8 shown as U+FFFD. Empty when there is nothing to show.
std::string PackDisplayName(const std::filesystem::path& packFolder, const std::string& manifestName);

// The same, from the text of the pack's texts/en_US.lang (empty when it has none).
std::string PackDisplayNameWith(const std::string& manifestName, const std::string& enUsLang);
// Whether a manifest's name is a translation key, to be looked up in texts/en_US.lang.
bool IsTranslationKey(const std::string& name);

// A world's name from its levelname.txt, by the same rules (the first line only).
std::string WorldDisplayName(std::string_view levelName);

// A small file's bytes, or empty when it cannot be read (missing, not a regular file, over 1 MiB).
std::string ReadSmallFile(const std::filesystem::path& file);

}  // namespace Engine
