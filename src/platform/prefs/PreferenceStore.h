// The persistent key-value preference store: strings and 32-bit integers kept in one JSON file in
// the data folder.
//
// Main thread only. The store is typed: a key holds one value of one type, a set of the other type
// replaces it, and a get of the other type returns the caller's default (GetInt on a key holding a
// string gives the default, as does GetString on an integer key). HasKey is true for either type.
//
// Durability: Save() replaces the file atomically (temporary file in the same folder, fsync,
// rename, fsync of the folder), so the file is always some complete version. A set that nobody
// saves is written by FlushIfDirty(), which the host calls at the end of every frame and at exit.
// Nothing is written while nothing changed. A failed write keeps the values in memory, is logged
// as an error once per distinct failure and is retried at the next save or flush.
//
// Loading: a missing file is an empty store. A damaged file (not JSON, not the shape below, larger
// than kMaxFileBytes, or not a regular file at all: a folder, a FIFO, a link to a device) is moved
// aside to "<file>.damaged-YYYYMMDD-HHMMSS" (a "-N" suffix keeps earlier ones), reported once as a
// warning naming both paths and the reason, and the store starts empty. So is a file that cannot
// be read. Nothing is read from what is not a regular file and nothing waits on it. When the file
// cannot be moved aside, it is left alone and this store never writes over it: changes stay in
// memory.
//
// Size: the file is never written larger than kMaxFileBytes, the size it would be refused at when
// loaded. A set that would take it over is refused (the key keeps its old value) and logged as an
// error; near the limit the file is written without indentation, which leaves more room.
//
// File format (members sorted by key):
//   {"format": 1, "values": {"sound": {"int": 1}, "AdmobKeys": {"string": "..."}}}
// A string that is not valid UTF-8 cannot be a JSON string; it is kept exactly as {"base64": "..."}.
//
//   Engine::PreferenceStore store(dataDir + "/prefs.json");
//   Engine::PreferenceStore::SetShared(&store);   // the host, once
//   Engine::PreferenceStore::Shared()->SetInt("sound", 1);
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine {

class PreferenceStore {
 public:
  using Value = std::variant<std::int32_t, std::string>;
  struct Entry {
    std::string key;
    Value value;
  };

  // Larger preference files are refused unread (they hold a few short values).
  static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

  // A memory-only store: nothing is read or written.
  PreferenceStore();
  // Loads `path` at once; its folder is created when missing. `maxFileBytes` is for tests that
  // try the limit without writing megabytes.
  explicit PreferenceStore(std::string path, std::size_t maxFileBytes = kMaxFileBytes);
  // Flushes unsaved changes.
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  void SetString(const std::string& key, std::string value);
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  void SetInt(const std::string& key, std::int32_t value);
  std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const;
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes the file now if anything changed since the last successful write. Returns false when
  // the write failed (the failure is logged).
  bool Save();
  // The host's end-of-frame and exit call; the same as Save().
  bool FlushIfDirty() { return Save(); }
  bool IsDirty() const { return dirty_; }

  // Every entry, sorted by key (for dumps and tests).
  std::vector<Entry> Entries() const;
  const std::string& Path() const { return path_; }
  // Successful file writes since construction.
  int WriteCount() const { return writeCount_; }

  // The store the current host's app uses (throws InvalidOperationException with no host). The
  // app sets it once per host; until then (or after SetShared(nullptr), or once the store set is
  // destroyed) a memory-only store of the host stands in, with a warning when it is made.
  static PreferenceStore* Shared();
  static void SetShared(PreferenceStore* store);

 private:
  void Load();
  void SetValue(const std::string& key, Value value);
  bool WriteFile(std::string& failure) const;
  // The file's text, indented when that fits within kMaxFileBytes.
  std::string FileText() const;

 public:
  // What entries add to the file, compact and indented (kept as values change, without writing).
  struct EntrySize {
    std::size_t compact = 0, pretty = 0;
  };

 private:
  static std::size_t FileSize(std::size_t entryBytes, std::size_t count, bool indented);
  void SetAside(const std::string& reason);

  std::string path_;  // empty: memory only
  std::map<std::string, Value> values_;
  bool dirty_ = false;
  bool writeBlocked_ = false;  // the file on disk could not be read or moved aside
  std::size_t maxFileBytes_ = kMaxFileBytes;
  EntrySize entries_;  // of every value in values_
  int writeCount_ = 0;
  std::string lastFailure_;
};

}  // namespace Engine
