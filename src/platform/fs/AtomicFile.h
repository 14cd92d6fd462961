// Files that must never be seen half-written, and files read from outside that must not be
// trusted to be small, regular or readable without blocking.
//
// ReplaceFile writes a temporary file beside the target ("<name>.tmpXXXXXX"), fsyncs it, renames
// it over the target and fsyncs the folder, so the target is always the old or the whole new
// version, also after a crash. On failure the temporary is removed and the target is untouched.
// A crash between create and rename leaves a temporary; RemoveStaleTemporaries clears those.
//
// Any thread; nothing here keeps state. Errors come back as errno values with the failed step.
//
//   Engine::Fs::WriteResult r = Engine::Fs::ReplaceFile(path, text);
//   if (!r.replaced) Log::Error(fmt::format("Cannot save {}: {}", path, r.Describe()));
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Engine::Fs {

struct WriteResult {
  bool replaced = false;  // the target now holds the new bytes
  // The step that failed ("create", "write", "fsync", "close", "rename", "folder sync") and its
  // errno; empty and 0 on full success. "folder sync" can fail after the target was replaced.
  std::string failedStep;
  int error = 0;
  bool ok() const { return replaced && error == 0; }
  // "<step> failed: <reason>", or "" on success.
  std::string Describe() const;
};

// `permissions` are those of a new file (the umask applies); 0600 keeps it to the user.
// Without `sync` nothing waits for the disk: readers still see the old or the whole new file,
// but after a power cut the file may be empty; for copies that are made afresh before each use.
WriteResult ReplaceFile(const std::string& path, std::string_view bytes, unsigned permissions = 0666,
                        bool sync = true);

// The first half of ReplaceFile: the bytes in a new temporary beside `path`, synced and closed,
// for a caller that renames it into place itself (with other files, in one change). On success
// `temporary` names it; on failure nothing is left.
WriteResult WriteTemporary(const std::string& path, std::string_view bytes, std::string& temporary,
                           unsigned permissions = 0666, bool sync = true);

// A name of the temporaries' form beside `path` that is free now.
std::string TemporaryName(const std::string& path);

// Removes the temporaries ReplaceFile leaves beside `path` when the process dies mid-write.
void RemoveStaleTemporaries(const std::string& path);

enum class ReadStatus {
  Ok,
  Missing,     // no such file (or no such folder on the way)
  NotRegular,  // a folder, device, FIFO or socket: never read, never waited on
  TooLarge,    // more than the caller's limit
  Failed,      // anything else; `error` says what
};

struct ReadResult {
  ReadStatus status = ReadStatus::Failed;
  std::string bytes;   // the content when Ok
  std::string reason;  // for the log when not Ok: "it is a folder", "it is 209715200 bytes, over ..."
  int error = 0;
};

// Reads a regular file of at most maxBytes. Follows symlinks, but a link to a device or a FIFO
// is refused before anything is read, and nothing blocks.
ReadResult ReadRegularFile(const std::string& path, std::size_t maxBytes);

// Renames `from` to `to` unless `to` exists. Returns 0, or an errno value (EEXIST when taken).
int RenameNoReplace(const std::string& from, const std::string& to);

// Moves `path` (of any type: file, folder, link, FIFO) aside to "<path>.<label>-YYYYMMDD-HHMMSS",
// with "-N" added when that is taken, never replacing anything. Returns the new path, or "" with
// `error` set.
std::string SetAside(const std::string& path, std::string_view label, int& error);

std::string ErrnoText(int error);

}  // namespace Engine::Fs
