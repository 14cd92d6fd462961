// Unpacks a zip archive into a folder that the importer has just created, checking every entry
// on the way: nothing lands outside the folder (absolute paths, drive letters, "..", backslash
// separators), links and special files are refused, names with control characters or in no
// valid encoding are refused, and entry count and bytes written are held to a budget that is
// counted while writing, whatever the headers claim.
//
// The central directory is read once and checked against itself and against each local header;
// an archive that disagrees with itself (no end record, entries sharing data, names or sizes
// that differ between the two headers) is refused, not repaired; memory follows what the
// archive really holds, never a size it claims. Names are UTF-8 when the entry says so, or when
// every unmarked name of the archive is valid UTF-8; otherwise the unmarked names are read in the
// OEM code page under which the archive's own JSON names its files, else the one the locale
// suggests (ZipNames.h), and the choice is noted. Entries are stored, deflated, BZip2 or LZMA;
// they are unpacked on a few threads (fewer where the work is creating many small files), each
// reading with pread; the archive is never held in memory. Files
// are created with openat(O_CREAT | O_EXCL | O_NOFOLLOW) below the destination's descriptor,
// never by path from the working folder, so several imports may run at once.
//
// Any thread. A budget may be shared by several archives of one import, one after the other.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct ExtractBudget {
  std::uint64_t maxEntries = 0;
  std::uint64_t maxBytes = 0;
  std::string overBytesMessage;        // the user's words when maxBytes would be passed
  // The free space of the disk the import lands on: refused up front when the archives announce
  // more, and while writing when more is written.
  std::uint64_t freeBytes = UINT64_MAX;
  // The encoding of names not marked as UTF-8, as iconv names it; chosen per archive when empty.
  std::string nameEncoding;
  std::string nameLocale;  // what suggests a code page; the environment's locale when empty
  // What the reader had to guess (a code page for the names), for the outcome. Calling thread only.
  std::vector<std::string> notices;
  std::atomic<std::uint64_t> entries{0};  // counted over every archive that shares the budget
  std::atomic<std::uint64_t> bytes{0};
  std::atomic<std::uint64_t> announced{0};  // what the archives say they hold, for progress
  // Called on the calling thread with bytes written and bytes announced so far.
  std::function<void(std::uint64_t bytesWritten, std::uint64_t bytesAnnounced)> progress;
  // Content is checked and counted but only kept for the files this says yes to (the rest are
  // left empty); everything is kept when it is not set. For a dry run.
  std::function<bool(std::string_view path)> keepContent;

  // Count before writing, from any thread; each limit holds exactly, whatever the order. Throw
  // ImportFailure when it would be passed (`what`: "file" or "folder", for the message).
  void SpendBytes(std::uint64_t n);
  void SpendEntries(std::uint64_t n, const char* what);
  // Refuses when `more` bytes on top of those counted would not fit on the disk or the budget.
  void Announce(std::uint64_t more);
};

// Throws ImportFailure. The destination folder may hold part of the archive afterwards; the
// caller removes it.
void ExtractZip(int archiveFd, int destDirFd, ExtractBudget& budget);
// What ExtractZip would write, read without writing anything: every file's path as it would be
// written ('/'-separated, clutter left out), and the content of the files `wanted` chooses,
// inflated in memory under the same checks. The archive's directory passes the same checks as
// for ExtractZip, and the budget counts its entries and the bytes inflated. Throws ImportFailure.
struct ZipPeek {
  std::vector<std::string> files;
  std::map<std::string, std::string> content;
};
ZipPeek PeekZip(int archiveFd, const std::function<bool(std::string_view path)>& wanted, ExtractBudget& budget);
// Copies a folder tree below destDirFd under the same rules and budget.
void CopyFolder(int sourceDirFd, int destDirFd, ExtractBudget& budget);

// Files and folders that operating systems leave in what they pack (".DS_Store", "__MACOSX",
// "._" resource forks, ...): never part of a pack, dropped wherever they are. One path component.
bool IsClutter(std::string_view name);

}  // namespace Engine
