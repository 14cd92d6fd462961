// The game folder the user chose, in the window's folder chooser or with
// `quillfen config game-dir DIR`, kept in the preference store under "gameDir" (a string: the
// absolute path). The window and the pack commands use it when --game-dir is not given.
//
// Main thread for the store's calls, as the store itself; ReadChosenGameDir on any thread that
// owns no store of that file.
//
//   std::string why = Engine::ChooseGameDir(*Engine::PreferenceStore::Shared(), picked);
//   if (!why.empty()) ShowError(why);
#pragma once

#include <filesystem>
#include <string>

namespace Engine {

class PreferenceStore;

inline constexpr const char* kGameDirPreference = "gameDir";

// The chosen folder, or empty when none was chosen.
std::filesystem::path ChosenGameDir(const PreferenceStore& prefs);
// Stores `dir`, made absolute, and saves the store, when it is a folder; otherwise stores
// nothing and returns why not, in a sentence.
std::string ChooseGameDir(PreferenceStore& prefs, const std::filesystem::path& dir);
void ForgetChosenGameDir(PreferenceStore& prefs);

// The chosen folder as the preference file in `dataDir` has it; empty when there is no such file
// or no choice in it. Creates nothing.
std::filesystem::path ReadChosenGameDir(const std::filesystem::path& dataDir);

// The preference file of a data folder.
std::filesystem::path PreferenceFile(const std::filesystem::path& dataDir);

}  // namespace Engine
