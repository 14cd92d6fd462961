/*
 * Checks, stores and reads back the user's game folder as one string in a preference store. The
 * checks all come before the store is touched, so a refused folder leaves the earlier choice in
 * place.
 */
#include "platform/gameplugin/GameDirChoice.h"

#include "platform/prefs/PreferenceStore.h"

namespace Engine {

namespace fs = std::filesystem;

fs::path ChosenGameDir(const PreferenceStore& prefs) { return prefs.GetString(kGameDirPreference); }

std::string ChooseGameDir(PreferenceStore& prefs, const fs::path& dir) {
  std::error_code ec;
  // Normalising works on the text alone: "packs/../game" loses its first two parts without a look
  // at the disk.
  const fs::path absolute = fs::absolute(dir, ec).lexically_normal();
  if (ec || dir.empty()) return "\"" + dir.string() + "\" cannot be used as a folder";
  const fs::file_status status = fs::status(absolute, ec);
  if (!fs::exists(status)) return "The folder " + absolute.string() + " does not exist";
  if (!fs::is_directory(status)) return absolute.string() + " is not a folder";
  // "/games/data/" is stored as "/games/data", while "/" keeps its only slash.
  std::string text = absolute.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  prefs.SetString(kGameDirPreference, text);
  if (!prefs.Save()) return "The choice could not be saved in " + prefs.Path();
  return {};
}

void ForgetChosenGameDir(PreferenceStore& prefs) {
  prefs.DeleteKey(kGameDirPreference);
  prefs.Save();
}

fs::path PreferenceFile(const fs::path& dataDir) { return dataDir / "prefs.json"; }

fs::path ReadChosenGameDir(const fs::path& dataDir) {
  const fs::path file = PreferenceFile(dataDir);
  std::error_code ec;
  // Checked before a store is built, so a missing file simply means no choice.
  if (!fs::is_regular_file(file, ec)) return {};
  PreferenceStore prefs(file.string());
  return ChosenGameDir(prefs);
}

}  // namespace Engine
