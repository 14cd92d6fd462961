// One change of the game's folder, all or nothing: an import's packs, a removal of several packs,
// or a world's two pack lists. Whatever step a process is killed at, the game's folder ends up
// holding the old state or the new one, never a mix of the two.
//
// The moves are queued first; Commit then writes an intent record (".quillfen-intent.json" in
// the game's folder), synced, before the first rename. It names every move with the identity
// (device and inode) of what moves, so that whoever reads it later can tell, for each move,
// whether it was made. Then the moves are made, the folders they changed are synced, and the
// record is removed. A failure takes back the moves already made.
//
// RecoverGameFolder reads a record that a killed process left and completes the change when
// everything it needs is still there (the staged packs were synced before the record was
// written), else takes back the moves that were made. Every command runs it under the game
// folder's lock before anything else, and so does the app's game plugin when it starts; readers
// that list the folder wait for the lock and run it first (SettleGameFolder), so nobody is shown
// a half state.
//
// Any thread; the caller holds the game folder's lock (GameFolderLock) for both.
//
//   Engine::GameFolderCommit change(gameDir, "removal of \"Lanterns\"");
//   change.MoveOut(packDir, asideDir / "pack");
//   change.Leftover(asideDir);
//   change.Commit();  // throws Engine::CommitError, with everything as it was
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {

struct CommitError : std::runtime_error {
  CommitError(const std::string& where, int error);
  std::string where;  // the folder or file the failed step touched, below the game's folder
  int error;          // errno
};

class GameFolderCommit {
 public:
  // `what` says in the log what the change was, should it be completed or undone later.
  GameFolderCommit(std::filesystem::path gameDir, std::string what);

  // Nothing moves until Commit. Every path is inside the game's folder, and the two ends of one
  // move are on one file system.

  // `from` goes to `to`, a name that is free.
  void MoveIn(const std::filesystem::path& from, const std::filesystem::path& to);
  // `staged` takes the place of `installed`. The installed one ends up at `staged`'s name, or,
  // where the file system cannot exchange two names, at `aside` (a free name).
  void Replace(const std::filesystem::path& staged, const std::filesystem::path& installed,
               const std::filesystem::path& aside);
  // `installed` goes out of the game's sight to `aside`, a free hidden name.
  void MoveOut(const std::filesystem::path& installed, const std::filesystem::path& aside);
  // Removed once the change is made or undone (what was moved aside, temporaries).
  void Leftover(const std::filesystem::path& path);

  bool Empty() const { return moves_.empty(); }

  // Throws CommitError; the game's folder is then as it was before.
  void Commit();

  // For tests: called after each move with its index, so a test can stop the change there.
  std::function<void(std::size_t)> afterMove;

  struct Id {
    dev_t dev = 0;
    ino_t ino = 0;
    bool Valid() const { return ino != 0; }
    bool operator==(const Id&) const = default;
  };
  enum class Kind { Move, Replace };
  struct Move {
    Kind kind = Kind::Move;
    std::filesystem::path from, to, aside;
    Id moving;    // what goes from `from` to `to`
    Id replaced;  // Replace: what was at `to`
  };

 private:
  std::filesystem::path gameDir_;
  std::string what_;
  std::vector<Move> moves_;
  std::vector<std::filesystem::path> leftovers_;
};

// Completes or undoes the change a killed process left, and removes its record. Logs what it
// did. A record it cannot read is set aside, and logged as an error, never acted on. The caller
// holds the game folder's lock.
void RecoverGameFolder(const std::filesystem::path& gameDir);

// Takes the game folder's lock (calling `waiting` once if someone else holds it), recovers,
// and lets go. For readers that must not see a half state. Returns false, with errno, when
// the folder cannot be locked.
bool SettleGameFolder(const std::filesystem::path& gameDir, const std::function<void()>& waiting = {});

// The same, without waiting: when the lock is held elsewhere, its holder has recovered already
// and this returns at once. For the app's game plugin as it starts.
void SettleGameFolderIfFree(const std::filesystem::path& gameDir);

}  // namespace Engine
