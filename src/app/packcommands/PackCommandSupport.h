// What every pack command says the same way: the game folder that is not there, and the line
// shown while another import or change holds the game folder. Main thread.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

// True when `gameDir` is a folder. Otherwise writes "quillfen: ..." on `err` (with every place
// the default was looked for when `defaulted`), and returns false; with `notify` the same goes
// to a desktop message.
bool GameFolderReady(const std::filesystem::path& gameDir, bool defaulted, std::ostream& err, bool notify = false);

// The callback for a plugin call that may wait for the game folder's lock: writes
// "PREFIX: waiting for an import or another change in DIR to finish" on `err`.
std::function<void()> WaitingNotice(std::ostream& err, const std::string& prefix, const std::filesystem::path& gameDir);

// For the commands that only read the game's folder (list, doctor): waits for a change running
// there (saying so on `err`) and completes or takes back one that a killed process left, so what
// they show is never half of a change. A folder that cannot be locked is read as it is, with a
// warning in the log.
void SettleBeforeReading(const std::filesystem::path& gameDir, std::ostream& err);
