// Sections: [identities and renames] [the record] [making and undoing moves] [GameFolderCommit]
// [recovery]
#include "platform/gameplugin/GameFolderCommit.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/fs/AtomicFile.h"
#include "platform/fs/MoveAside.h"
#include "platform/gameplugin/GameFolderLock.h"
#include "platform/gameplugin/UniqueFd.h"
#include "platform/host/Log.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;
using Id = GameFolderCommit::Id;
using Kind = GameFolderCommit::Kind;
using Move = GameFolderCommit::Move;

constexpr const char* kRecordName = ".quillfen-intent.json";
// 16 MiB (16 * 1048576 bytes); recovery treats a record it cannot read within this limit as
// damaged and moves nothing.
constexpr std::size_t kMaxRecordBytes = 16u << 20;

// [identities and renames] -------------------------------------------------------------------

Id IdOf(const fs::path& p) {
  // lstat, so a symbolic link is identified as itself and not as its target. On failure errno is
  // left for the caller; Commit puts it in its exception.
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino};
}

// The errors by which a kernel or file system says that it does not know the exchange flag, as
// opposed to a real failure of the rename.
bool Unsupported(int err) { return err == EINVAL || err == ENOSYS || err == ENOTSUP; }

// 0 or errno. Never over anything.
int RenameFree(const fs::path& from, const fs::path& to) { return Fs::RenameNoReplace(from.string(), to.string()); }

// 0, errno, or -1 when the file system cannot exchange names.
int Exchange(const fs::path& a, const fs::path& b) {
  // The kernel swaps both names in one step, so `b` is not missing at any moment, even if the
  // process is killed.
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return 0;
  return Unsupported(errno) ? -1 : errno;
}

void SyncFolder(const fs::path& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Some file systems answer EINVAL to a sync of a folder; that is not treated as a failure.
  if (fd.Get() < 0 || (::fsync(fd.Get()) != 0 && errno != EINVAL))
    Log::Warning("Could not sync " + folder.string() + ": " + std::strerror(errno));
}

// Every folder whose entries the moves changed.
void SyncFolders(const std::vector<Move>& moves) {
  // A set, so a folder shared by many moves is synced once.
  std::set<fs::path> folders;
  for (const Move& m : moves)
    for (const fs::path* p : {&m.from, &m.to, &m.aside})
      if (!p->empty()) folders.insert(p->parent_path());
  for (const fs::path& folder : folders) SyncFolder(folder);
}

// [the record] -------------------------------------------------------------------------------

fs::path RecordPath(const fs::path& gameDir) { return gameDir / kRecordName; }

// Inside the game's folder, as the record keeps it.
std::string Below(const fs::path& gameDir, const fs::path& p) {
  if (p.empty()) return {};
  // Compares the text of the paths only. With the game folder /g, /g/packs/a becomes packs/a,
  // while /h/x would become ../h/x and is refused.
  fs::path rel = p.lexically_normal().lexically_relative(gameDir.lexically_normal());
  if (rel.empty() || rel.is_absolute() || *rel.begin() == "..")
    throw CommitError(p.string(), EXDEV);  // the programmer's mistake: outside the game's folder
  return rel.string();
}

// A path the record gives, only when it stays inside the game's folder.
std::optional<fs::path> Inside(const fs::path& gameDir, const nlohmann::json& value) {
  // Two kinds of nothing: nullopt for a value that is refused, an empty path for an empty string.
  // ParseRecord refuses both where a path is required.
  if (!value.is_string()) return std::nullopt;
  const fs::path rel(value.get<std::string>());
  if (rel.empty()) return fs::path();
  if (rel.is_absolute()) return std::nullopt;
  // The record is read back from disk and its paths are renamed and deleted, so a part that could
  // climb out of the folder makes the path unusable.
  for (const fs::path& part : rel)
    if (part == ".." || part == ".") return std::nullopt;
  return gameDir / rel;
}

nlohmann::json IdJson(const Id& id) {
  return nlohmann::json::array({static_cast<std::uint64_t>(id.dev), static_cast<std::uint64_t>(id.ino)});
}

std::optional<Id> IdFrom(const nlohmann::json& value) {
  // Negative or fractional numbers are refused too, since they cannot be a device or inode number.
  if (!value.is_array() || value.size() != 2 || !value[0].is_number_unsigned() || !value[1].is_number_unsigned())
    return std::nullopt;
  return Id{static_cast<dev_t>(value[0].get<std::uint64_t>()), static_cast<ino_t>(value[1].get<std::uint64_t>())};
}

// Paths are stored relative to the game folder, so the record still fits when that folder is
// reached by another path. Below may throw here, which is before anything is written or moved.
std::string RecordText(const fs::path& gameDir, const std::string& what, const std::vector<Move>& moves,
                       const std::vector<fs::path>& leftovers) {
  nlohmann::json ops = nlohmann::json::array();
  for (const Move& m : moves) {
    nlohmann::json op = {{"kind", m.kind == Kind::Move ? "move" : "replace"},
                         {"from", Below(gameDir, m.from)},
                         {"to", Below(gameDir, m.to)},
                         {"moving", IdJson(m.moving)}};
    if (m.kind == Kind::Replace) {
      op["aside"] = Below(gameDir, m.aside);
      op["replaced"] = IdJson(m.replaced);
    }
    ops.push_back(std::move(op));
  }
  nlohmann::json left = nlohmann::json::array();
  for (const fs::path& p : leftovers) left.push_back(Below(gameDir, p));
  nlohmann::json doc = {{"what", what}, {"moves", ops}, {"leftovers", left}};
  return doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

struct Record {
  std::string what;
  std::vector<Move> moves;
  std::vector<fs::path> leftovers;
};

// All or nothing: one bad move or leftover refuses the whole record, because completing or undoing
// only part of a change would leave the folder mixed. Only `what` may be absent, as it serves the
// log alone.
std::optional<Record> ParseRecord(const fs::path& gameDir, const std::string& text) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  Record r;
  if (auto it = doc.find("what"); it != doc.end() && it->is_string()) r.what = it->get<std::string>();
  auto moves = doc.find("moves");
  auto leftovers = doc.find("leftovers");
  if (moves == doc.end() || !moves->is_array() || leftovers == doc.end() || !leftovers->is_array()) return std::nullopt;
  for (const nlohmann::json& op : *moves) {
    if (!op.is_object()) return std::nullopt;
    Move m;
    const std::string kind = op.value("kind", "");
    if (kind != "move" && kind != "replace") return std::nullopt;
    m.kind = kind == "move" ? Kind::Move : Kind::Replace;
    // A missing key yields a JSON null, which Inside and IdFrom refuse like any other wrong type.
    auto from = Inside(gameDir, op.value("from", nlohmann::json()));
    auto to = Inside(gameDir, op.value("to", nlohmann::json()));
    auto moving = IdFrom(op.value("moving", nlohmann::json()));
    if (!from || !to || !moving || from->empty() || to->empty()) return std::nullopt;
    m.from = *from;
    m.to = *to;
    m.moving = *moving;
    if (m.kind == Kind::Replace) {
      auto aside = Inside(gameDir, op.value("aside", nlohmann::json()));
      auto replaced = IdFrom(op.value("replaced", nlohmann::json()));
      if (!aside || !replaced || aside->empty()) return std::nullopt;
      m.aside = *aside;
      m.replaced = *replaced;
    }
    r.moves.push_back(std::move(m));
  }
  for (const nlohmann::json& p : *leftovers) {
    auto path = Inside(gameDir, p);
    if (!path || path->empty()) return std::nullopt;
    r.leftovers.push_back(*path);
  }
  return r;
}

// Removes the record, durably: from here on the change counts as made (or undone).
void DropRecord(const fs::path& gameDir) {
  if (::unlink(RecordPath(gameDir).c_str()) != 0 && errno != ENOENT)
    Log::Warning("Could not remove " + RecordPath(gameDir).string() + ": " + std::strerror(errno));
  // Without this sync the removed record could come back after a power loss and be acted on again.
  SyncFolder(gameDir);
}

// Puts the record in place, durably, before the first move. Never over another record: the one
// a killed change left was dealt with first.
void WriteRecord(const fs::path& gameDir, const std::string& text) {
  // Written under a temporary name first and renamed once complete, so a kill during the write
  // does not leave half a record under the real name.
  const fs::path record = RecordPath(gameDir);
  Fs::RemoveStaleTemporaries(record.string());
  std::string temporary;
  Fs::WriteResult written = Fs::WriteTemporary(record.string(), text, temporary, 0644);
  if (!written.failedStep.empty()) throw CommitError(gameDir.string(), written.error);
  // The rename fails when a record is already there, and Commit then stops before its first move.
  if (int err = RenameFree(temporary, record); err != 0) {
    ::unlink(temporary.c_str());
    throw CommitError(gameDir.string(), err);
  }
  UniqueFd dir(::open(gameDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() < 0 || (::fsync(dir.Get()) != 0 && errno != EINVAL)) {
    // Saved first, because DropRecord makes system calls that can overwrite errno. No move has
    // been made yet, so dropping the record is all the undoing needed.
    const int err = errno;
    DropRecord(gameDir);
    throw CommitError(gameDir.string(), err);
  }
}

// Runs after the record is gone, when the outcome is settled, so a failure costs disk space and is
// only logged.
void RemoveLeftovers(const std::vector<fs::path>& leftovers) {
  for (const fs::path& p : leftovers)
    if (int err = Fs::RemoveTree(p); err != 0)
      Log::Warning("Could not remove " + p.string() + ": " + std::strerror(err));
}

// [making and undoing moves] -----------------------------------------------------------------

enum class State {
  Made,     // what moves is at `to`
  Pending,  // nothing of this move was made
  Half,     // Replace without exchange: the installed one is aside, the staged one not yet in
  Lost,     // neither: something else changed the folder meanwhile
};

// Judged by device and inode, not by names, so it gives the right answer at whatever point the
// change stopped. Take a staged item 12 replacing an installed item 7: 7 at `to` and 12 at `from`
// is Pending; 12 at `to` is Made; nothing at `to`, 7 at `aside` and 12 at `from` is Half.
State StateOf(const Move& m) {
  if (IdOf(m.to) == m.moving) return State::Made;
  if (IdOf(m.from) != m.moving) return State::Lost;
  // Pending even when something else occupies `to`; the rename refuses to overwrite it and reports
  // the error.
  if (m.kind == Kind::Move) return State::Pending;
  const Id there = IdOf(m.to);
  if (there == m.replaced) return State::Pending;
  if (!there.Valid() && IdOf(m.aside) == m.replaced) return State::Half;
  return State::Lost;
}

// Makes the rest of one move; 0 or errno.
int Forward(const Move& m, State state) {
  if (state == State::Made) return 0;
  if (m.kind == Kind::Move || state == State::Half) return RenameFree(m.from, m.to);
  // After an exchange the old item sits at `from`, and `aside` stays unused; Backward tells the
  // two cases apart by this.
  int r = Exchange(m.from, m.to);
  if (r >= 0) return r;
  // No exchange here: the installed one steps aside first.
  if (int err = RenameFree(m.to, m.aside); err != 0) return err;
  if (int err = RenameFree(m.from, m.to); err != 0) {
    // Puts the installed item back so that a failed move leaves its name filled; the caller gets
    // the error of the rename that failed.
    RenameFree(m.aside, m.to);
    return err;
  }
  return 0;
}

// Takes back what was made of one move; 0 or errno.
int Backward(const Move& m, State state) {
  if (state == State::Pending || state == State::Lost) return 0;
  if (state == State::Half) return RenameFree(m.aside, m.to);
  if (m.kind == Kind::Move) return RenameFree(m.to, m.from);
  // The old item at `from` means an exchange was made, so another exchange undoes it. Where that
  // is not supported, the old item goes aside to free `from`, and the steps below finish as for a
  // move made without exchange.
  if (IdOf(m.from) == m.replaced) {
    int r = Exchange(m.from, m.to);
    if (r >= 0) return r;
    if (int err = RenameFree(m.from, m.aside); err != 0) return err;
  }
  // Checked before `to` is emptied: with the old item gone there would be nothing to put back
  // there.
  if (IdOf(m.aside) != m.replaced) return ENOENT;
  // `to` must be free before the old item can return, since neither rename overwrites.
  if (int err = RenameFree(m.to, m.from); err != 0) return err;
  return RenameFree(m.aside, m.to);
}

// Takes back, last first, every move that was made; logs what it cannot, and says whether all went.
bool Undo(const std::vector<Move>& moves, std::size_t count) {
  // Takes back the moves 0 to count - 1. Last first, because a later move may use a name that an
  // earlier one freed. A failure does not stop the loop, so as much as possible is restored.
  bool all = true;
  for (std::size_t i = count; i-- > 0;) {
    const Move& m = moves[i];
    if (int err = Backward(m, StateOf(m)); err != 0) {
      Log::Error("Could not take back part of a failed change: " + m.to.string() + ": " + std::strerror(err));
      all = false;
    }
  }
  return all;
}

}  // namespace

// [GameFolderCommit] -------------------------------------------------------------------------

CommitError::CommitError(const std::string& where_, int error_)
    : std::runtime_error(where_ + ": " + std::strerror(error_)), where(where_), error(error_) {}

GameFolderCommit::GameFolderCommit(fs::path gameDir, std::string what) : gameDir_(std::move(gameDir)), what_(std::move(what)) {}

// Only noted, like the other planning calls; nothing on disk changes before Commit, which also
// fills in the empty identities.
void GameFolderCommit::MoveIn(const fs::path& from, const fs::path& to) { moves_.push_back({Kind::Move, from, to, {}, {}, {}}); }

void GameFolderCommit::Replace(const fs::path& staged, const fs::path& installed, const fs::path& aside) {
  moves_.push_back({Kind::Replace, staged, installed, aside, {}, {}});
}

// The same kind as MoveIn, with the aside path as the target. The item is deleted afterwards only
// if a leftover covers it.
void GameFolderCommit::MoveOut(const fs::path& installed, const fs::path& aside) {
  moves_.push_back({Kind::Move, installed, aside, {}, {}, {}});
}

void GameFolderCommit::Leftover(const fs::path& path) { leftovers_.push_back(path); }

// The order carries the guarantee: identities, record on disk, moves, sync, record removed,
// leftovers deleted. A kill while the record exists lets RecoverGameFolder finish or undo the
// moves. Old content is deleted only once no record could call for it.
void GameFolderCommit::Commit() {
  if (moves_.empty()) {
    RemoveLeftovers(leftovers_);
    return;
  }
  // All identities are taken before the first move, so each `from` must exist at the start; a name
  // that an earlier move would fill is too late.
  for (Move& m : moves_) {
    m.moving = IdOf(m.from);
    if (!m.moving.Valid()) throw CommitError(m.from.string(), errno);
    if (m.kind == Kind::Replace) {
      m.replaced = IdOf(m.to);
      if (!m.replaced.Valid()) throw CommitError(m.to.string(), errno);
    }
  }
  WriteRecord(gameDir_, RecordText(gameDir_, what_, moves_, leftovers_));
  for (std::size_t i = 0; i < moves_.size(); ++i) {
    const Move& m = moves_[i];
    // Known to be Pending, as the identities were just taken. On failure at index 2, Undo gets a
    // count of 2 and takes back moves 1 and 0.
    if (int err = Forward(m, State::Pending); err != 0) {
      // What could not be taken back keeps its record, for the next command to try again.
      if (Undo(moves_, i)) {
        // The renames must reach the disk before the record goes; otherwise a power loss could
        // leave a half-made change with no record of it.
        SyncFolders(moves_);
        DropRecord(gameDir_);
        RemoveLeftovers(leftovers_);
      }
      throw CommitError((m.kind == Kind::Move ? m.to : m.from).parent_path().string(), err);
    }
    if (afterMove) afterMove(i);
  }
  SyncFolders(moves_);
  DropRecord(gameDir_);
  RemoveLeftovers(leftovers_);
}

// [recovery] ---------------------------------------------------------------------------------

void RecoverGameFolder(const fs::path& gameDir) {
  // Call it with the folder's lock held, as both callers below do; otherwise the record of a
  // change still in progress could be taken for an interrupted one.
  const fs::path record = RecordPath(gameDir);
  // A temporary left here comes from a kill before the record was in place, and so before the
  // first move.
  Fs::RemoveStaleTemporaries(record.string());
  Fs::ReadResult read = Fs::ReadRegularFile(record.string(), kMaxRecordBytes);
  if (read.status == Fs::ReadStatus::Missing) return;
  std::optional<Record> parsed;
  if (read.status == Fs::ReadStatus::Ok) parsed = ParseRecord(gameDir, read.bytes);
  if (!parsed) {
    int error = 0;
    // Moving the unreadable record away frees its name, which WriteRecord needs free for the next
    // change.
    std::string aside = Fs::SetAside(record.string(), "damaged", error);
    Log::Error("The record of an interrupted change in the game's folder cannot be read (" +
               (read.status == Fs::ReadStatus::Ok ? std::string("it is damaged") : read.reason) + "); it was " +
               (aside.empty() ? "left as it is" : "set aside as " + aside) + " and nothing was changed");
    return;
  }
  std::vector<State> states;
  for (const Move& m : parsed->moves) states.push_back(StateOf(m));
  // One lost move rules out completing, so the whole change is taken back. With the states Made,
  // Pending, Pending, the last two moves are carried out instead.
  const bool complete = std::none_of(states.begin(), states.end(), [](State s) { return s == State::Lost; });
  int failed = 0;
  if (complete) {
    for (std::size_t i = 0; i < parsed->moves.size() && failed == 0; ++i) failed = Forward(parsed->moves[i], states[i]);
  }
  if (!complete || failed != 0) {
    for (std::size_t i = parsed->moves.size(); i-- > 0;) {
      const Move& m = parsed->moves[i];
      // The state is read again, since the loop above may have made some moves after `states` was
      // filled.
      if (int err = Backward(m, StateOf(m)); err != 0) {
        Log::Error("Could not take back part of an interrupted change: " + m.to.string() + ": " + std::strerror(err));
      }
    }
  }
  SyncFolders(parsed->moves);
  DropRecord(gameDir);
  RemoveLeftovers(parsed->leftovers);
  const std::string what = parsed->what.empty() ? "a change" : parsed->what;
  if (complete && failed == 0)
    Log::Info("Completed the interrupted " + what + " in " + gameDir.string());
  else
    Log::Warning("Took back the interrupted " + what + " in " + gameDir.string() +
                 (failed != 0 ? std::string(": ") + std::strerror(failed) : std::string(": part of it was gone")));
}

// Holds the lock until recovery is over. False means the lock could not be had and recovery was
// not tried.
bool SettleGameFolder(const fs::path& gameDir, const std::function<void()>& waiting) {
  GameFolderLock lock(gameDir, waiting);
  if (lock.Error() != 0) {
    errno = lock.Error();
    return false;
  }
  RecoverGameFolder(gameDir);
  return true;
}

// Does not wait: when the lock is held or cannot be taken, the record stays for whoever next
// settles the folder.
void SettleGameFolderIfFree(const fs::path& gameDir) {
  GameFolderLock lock(gameDir, GameFolderLock::NoWait{});
  if (lock.Error() == 0) RecoverGameFolder(gameDir);
}

}  // namespace Engine
