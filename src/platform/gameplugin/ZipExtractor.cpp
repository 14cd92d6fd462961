// Sections: [names] [reading the central directory] [planning the tree] [writing entries]
// [ExtractZip] [CopyFolder]
#include "platform/gameplugin/ZipExtractor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "platform/gameplugin/ImportFailure.h"
#include "platform/gameplugin/UniqueFd.h"
#include "platform/gameplugin/ZipFormat.h"
#include "platform/text/Ascii.h"
#include "platform/text/Utf8.h"

namespace Engine {
namespace {

constexpr std::size_t kMaxDepth = 64;
constexpr std::size_t kMaxComponent = 255;
constexpr std::size_t kChunk = 256 * 1024;
constexpr std::size_t kMaxOpenFolders = 256;
constexpr unsigned kMaxThreads = 8;

[[noreturn]] void Unsafe(std::string_view why) {
  throw ImportFailure("The file is not safe to import: " + std::string(why));
}

[[noreturn]] void Invalid(std::string_view why) {
  throw ImportFailure("The file is not a valid add-on: " + std::string(why));
}

[[noreturn]] void Damaged(std::string_view why) {
  throw ImportFailure("The file is not a valid add-on: it is damaged (" + std::string(why) + ")");
}

[[noreturn]] void WriteFailed(int err) {
  if (err == ENOSPC || err == EDQUOT)
    throw ImportFailure("There is not enough disk space to import the file");
  throw ImportFailure(std::string("The pack could not be written to the game's folder: ") +
                      std::strerror(err));
}

// [names] ----------------------------------------------------------------------------------

// Code points of CP437's upper half, the encoding of zip names not flagged as UTF-8.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A name as it may be shown to a user: short, with control characters and bytes that are not
// UTF-8 written as \xNN so that nothing reaches a terminal as a command.
std::string Shown(std::string_view name) {
  std::string out;
  std::size_t i = 0;
  for (; i < name.size() && out.size() < 120;) {
    std::size_t n = Utf8::ValidSequenceLength(name, i);
    if (n == 0 || (n == 1 && IsControl(static_cast<unsigned char>(name[i])))) {
      out += fmt::format("\\x{:02X}", static_cast<unsigned char>(name[i]));
      ++i;
    } else {
      out.append(name, i, n);
      i += n;
    }
  }
  if (i < name.size()) out += "...";
  return out;
}

// The entry's name in UTF-8, from the raw bytes; never through the locale. `utf8Why` says why
// the bytes should be UTF-8 when they are not.
std::string DecodeName(std::string_view raw, bool utf8, std::string_view utf8Why = "is marked as UTF-8 but is not") {
  for (char c : raw)
    if (IsControl(static_cast<unsigned char>(c)))
      Invalid("the name \"" + Shown(raw) + "\" holds a control character");
  if (utf8) {
    if (!Utf8::IsValid(raw)) Invalid("the name \"" + Shown(raw) + "\" " + std::string(utf8Why));
    return std::string(raw);
  }
  std::string out;
  out.reserve(raw.size());
  for (char c : raw) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80)
      out += c;
    else
      Utf8::Append(out, kCp437High[b - 0x80]);
  }
  return out;
}

// Splits a name into the components of a path below the destination. Backslashes count as
// separators, as they do where such archives are made, so "..\\x" is caught like "../x".
std::vector<std::string> SafeComponents(std::string_view shownName, std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  auto outside = [&] {
    Unsafe("the entry \"" + Shown(shownName) + "\" would be written outside its folder");
  };
  if (!name.empty() && name[0] == '/') outside();
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") outside();
    if (parts.empty() && part.size() >= 2 && std::isalpha(static_cast<unsigned char>(part[0])) &&
        part[1] == ':')
      outside();
    if (part.size() > kMaxComponent) Invalid("the name \"" + Shown(shownName) + "\" is too long");
    parts.push_back(std::move(part));
  }
  if (parts.size() > kMaxDepth) Invalid("\"" + Shown(shownName) + "\" is nested too deeply");
  return parts;
}

bool AnyClutter(const std::vector<std::string>& parts) {
  return std::any_of(parts.begin(), parts.end(), [](const std::string& p) { return IsClutter(p); });
}

// [reading the central directory] ----------------------------------------------------------

namespace zf = ZipFormat;

void ReadExact(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  auto* out = static_cast<char*>(buffer);
  while (size > 0) {
    ssize_t n = ::pread(fd, out, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ImportFailure(std::string("The file could not be read: ") + std::strerror(errno));
    if (n == 0) Damaged("it ends too early");
    out += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
}

enum class EntryType { File, Folder };

struct Entry {
  std::string rawName;  // as stored, to compare with the local header
  std::string name;     // UTF-8
  std::vector<std::string> parts;
  EntryType type = EntryType::File;
  bool clutter = false;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed = 0;
  std::uint64_t size = 0;
  std::uint64_t localOffset = 0;
  std::uint64_t limit = 0;  // where the next entry, or the central directory, starts
  std::size_t folder = 0;   // index of its parent in the planned tree
};

struct Directory {
  std::uint64_t offset = 0;  // of the central directory
  std::uint64_t size = 0;
  std::uint64_t count = 0;
};

// The end record, with its zip64 form when the archive has one.
Directory FindDirectory(int fd, std::uint64_t fileSize) {
  const std::size_t tail = static_cast<std::size_t>(
      std::min<std::uint64_t>(fileSize, zf::EndRecord::kSize + zf::EndRecord::kMaxComment + zf::Zip64Locator::kSize));
  std::vector<unsigned char> buf(tail);
  if (tail > 0) ReadExact(fd, buf.data(), tail, fileSize - tail);
  std::size_t at = std::string::npos;
  for (std::size_t i = tail >= zf::EndRecord::kSize ? tail - zf::EndRecord::kSize + 1 : 0; i-- > 0;) {
    const zf::EndRecord end(&buf[i]);
    if (end.Signature() == zf::EndRecord::kSignature && i + zf::EndRecord::kSize + end.CommentLength() <= tail) {
      at = i;
      break;
    }
  }
  if (at == std::string::npos) {
    unsigned char head[4] = {};
    if (fileSize >= 4) ReadExact(fd, head, 4, 0);
    if (zf::Le(head, 4) == zf::LocalHeader::kSignature) Damaged("its end record is missing");
    throw ImportFailure("The file is not a valid add-on: it is not a zip archive, or it is damaged");
  }
  const zf::EndRecord end(&buf[at]);
  if (end.Disk() != 0 || end.DirectoryDisk() != 0 || end.EntriesOnDisk() != end.Entries())
    Invalid("it is split over several files");
  Directory d{end.DirectoryOffset(), end.DirectorySize(), end.Entries()};
  const std::uint64_t endAt = fileSize - tail + at;
  if (d.count == zf::kZip64Marker16 || d.size == zf::kZip64Marker32 || d.offset == zf::kZip64Marker32) {
    if (at < zf::Zip64Locator::kSize) Damaged("its zip64 end record is missing");
    const zf::Zip64Locator locator(&buf[at - zf::Zip64Locator::kSize]);
    if (locator.Signature() != zf::Zip64Locator::kSignature) Damaged("its zip64 end record is missing");
    const std::uint64_t z64 = locator.RecordOffset();
    unsigned char rec[zf::Zip64EndRecord::kSize];
    if (z64 > endAt || endAt - z64 < sizeof rec) Damaged("its zip64 end record is out of place");
    ReadExact(fd, rec, sizeof rec, z64);
    const zf::Zip64EndRecord record(rec);
    if (record.Signature() != zf::Zip64EndRecord::kSignature) Damaged("its zip64 end record is missing");
    d = {record.DirectoryOffset(), record.DirectorySize(), record.Entries()};
  }
  if (d.offset > endAt || d.size > endAt - d.offset) Damaged("its central directory is out of place");
  return d;
}

// Reads the zip64 sizes and offset that an entry's 32-bit fields only point to.
void Zip64Fields(const unsigned char* extra, std::size_t length, Entry& e, bool central) {
  for (std::size_t i = 0; i + zf::ExtraBlock::kSize <= length;) {
    const zf::ExtraBlock block(extra + i);
    const std::size_t n = block.Length();
    if (i + zf::ExtraBlock::kSize + n > length) break;
    if (block.Id() == zf::ExtraBlock::kZip64) {
      const unsigned char* p = block.Body();
      std::size_t left = n;
      auto take = [&](std::uint64_t& field) {
        if (field != zf::kZip64Marker32) return;
        if (left < 8) Damaged("a zip64 field is cut short");
        field = zf::Le(p, 8);
        p += 8;
        left -= 8;
      };
      take(e.size);
      take(e.compressed);
      if (central) take(e.localOffset);
      return;
    }
    i += zf::ExtraBlock::kSize + n;
  }
}

// The Info-ZIP extra field that carries a UTF-8 name beside an unflagged one, when it is for
// this very name.
std::optional<std::string> UnicodePath(const unsigned char* extra, std::size_t length, std::string_view raw) {
  for (std::size_t i = 0; i + zf::ExtraBlock::kSize <= length;) {
    const zf::ExtraBlock block(extra + i);
    const std::size_t n = block.Length();
    if (i + zf::ExtraBlock::kSize + n > length) break;
    const unsigned char* body = block.Body();
    if (block.Id() == zf::ExtraBlock::kUnicodePath && n >= 5 && body[0] == 1) {
      const auto crc = static_cast<std::uint32_t>(zf::Le(body + 1, 4));
      if (crc == crc32(0, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uInt>(raw.size())))
        return std::string(reinterpret_cast<const char*>(body + 5), n - 5);
    }
    i += zf::ExtraBlock::kSize + n;
  }
  return std::nullopt;
}

std::vector<Entry> ReadDirectory(int fd, std::uint64_t fileSize, ExtractBudget& budget) {
  const Directory d = FindDirectory(fd, fileSize);
  budget.SpendEntries(d.count, "file");
  std::vector<unsigned char> cd(static_cast<std::size_t>(d.size));
  if (!cd.empty()) ReadExact(fd, cd.data(), cd.size(), d.offset);

  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(d.count));
  std::size_t at = 0;
  for (std::uint64_t k = 0; k < d.count; ++k) {
    if (at + zf::CentralHeader::kSize > cd.size()) Damaged("its central directory is cut short");
    const zf::CentralHeader h(&cd[at]);
    if (h.Signature() != zf::CentralHeader::kSignature) Damaged("its central directory is cut short");
    const std::size_t extraLength = h.ExtraLength();
    if (at + h.TotalSize() > cd.size()) Damaged("its central directory is cut short");
    Entry e;
    e.flags = h.Flags();
    e.method = h.Method();
    e.crc = h.Crc();
    e.compressed = h.CompressedSize();
    e.size = h.Size();
    const std::uint32_t external = h.ExternalAttributes();
    e.localOffset = h.LocalHeaderOffset();
    e.rawName.assign(reinterpret_cast<const char*>(h.Name()), h.NameLength());
    const unsigned char* extra = h.Extra();
    Zip64Fields(extra, extraLength, e, true);
    at += h.TotalSize();

    if ((e.flags & (zf::kFlagEncrypted | zf::kFlagStrongEncryption)) != 0 || e.method == zf::kAesEncrypted)
      throw ImportFailure("The file is password-protected, so it cannot be imported");
    const bool utf8 = (e.flags & zf::kFlagUtf8) != 0;
    std::optional<std::string> unicode = utf8 ? std::nullopt : UnicodePath(extra, extraLength, e.rawName);
    // Tools on Unix and macOS (Finder's own) store the file system's UTF-8 names without the
    // flag; CP437 is what tools on DOS and Windows store.
    const unsigned host = h.Host();
    const bool unixUtf8 = (host == zf::kHostUnix || host == zf::kHostOsx) && Utf8::IsValid(e.rawName);
    e.name = unicode ? DecodeName(*unicode, true) : DecodeName(e.rawName, utf8 || unixUtf8);

    const mode_t mode = host == zf::kHostUnix ? static_cast<mode_t>(external >> 16) : 0;
    const mode_t type = mode & S_IFMT;
    if (type == S_IFLNK) Unsafe("it contains a symbolic link (\"" + Shown(e.name) + "\")");
    if (type != 0 && type != S_IFREG && type != S_IFDIR)
      Unsafe("it contains a device or other special file (\"" + Shown(e.name) + "\")");
    const bool folder = type == S_IFDIR || e.name.ends_with('/') || e.name.ends_with('\\') ||
                        (type == 0 && (external & 0x10) != 0);
    e.type = folder ? EntryType::Folder : EntryType::File;
    if (!folder && e.method != zf::kStored && e.method != zf::kDeflated)
      Invalid(fmt::format("\"{}\" is compressed in a way the installer does not know (method {})",
                          Shown(e.name), e.method));
    if (!folder && e.method == zf::kStored && e.compressed != e.size)
      Damaged("the sizes of \"" + Shown(e.name) + "\" disagree");
    e.parts = SafeComponents(e.name, e.name);
    e.clutter = AnyClutter(e.parts);
    entries.push_back(std::move(e));
  }

  if (at != cd.size()) Damaged("its end record and its central directory disagree on the number of entries");
  // Each entry's data must end before the next entry starts: two entries sharing data, or
  // overlapping, are how archives smuggle files past a reader and how bombs multiply.
  std::vector<Entry*> byOffset;
  byOffset.reserve(entries.size());
  for (Entry& e : entries) byOffset.push_back(&e);
  std::sort(byOffset.begin(), byOffset.end(),
            [](const Entry* a, const Entry* b) { return a->localOffset < b->localOffset; });
  for (std::size_t i = 0; i < byOffset.size(); ++i) {
    Entry& e = *byOffset[i];
    e.limit = i + 1 < byOffset.size() ? byOffset[i + 1]->localOffset : d.offset;
    const std::uint64_t least = zf::LocalHeader::kSize + e.rawName.size();
    if (e.localOffset > e.limit || e.limit - e.localOffset < least ||
        e.limit - e.localOffset - least < e.compressed) {
      if (i + 1 < byOffset.size() && byOffset[i + 1]->localOffset == e.localOffset)
        Invalid("the entries \"" + Shown(e.name) + "\" and \"" + Shown(byOffset[i + 1]->name) +
                "\" share the same data");
      Damaged("the data of \"" + Shown(e.name) + "\" overlaps another entry");
    }
  }
  return entries;
}

// [planning the tree] ----------------------------------------------------------------------

std::string Joined(const std::vector<std::string>& parts, std::size_t count) {
  std::string key;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) key += '/';
    key += parts[i];
  }
  return key;
}

// Every folder an archive needs, created once before any file is written, parents first; the
// busiest stay open for the writers.
class Tree {
 public:
  explicit Tree(int root) : root_(root) { folders_.push_back({"", 0}); index_[""] = 0; }

  // Records the entry's parent folders and refuses names that clash.
  void Add(Entry& e) {
    const std::size_t depth = e.type == EntryType::Folder ? e.parts.size() : e.parts.size() - 1;
    for (std::size_t i = 1; i <= depth; ++i) {
      std::string key = Joined(e.parts, i);
      if (files_.count(key)) Clash(key);
      if (!index_.count(key)) {
        index_.emplace(key, folders_.size());
        folders_.push_back({key, 0});
      }
    }
    if (e.type == EntryType::File) {
      std::string key = Joined(e.parts, e.parts.size());
      if (index_.count(key)) Clash(key);
      if (!files_.insert(key).second) Invalid("it holds \"" + Shown(e.name) + "\" more than once");
      e.folder = index_.at(Joined(e.parts, depth));
      ++folders_[e.folder].files;
    }
  }

  void Create() {
    std::vector<std::size_t> order(folders_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // A parent's key is a prefix of its children's, so it sorts first.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return folders_[a].key < folders_[b].key; });
    std::vector<std::size_t> busiest = order;
    std::sort(busiest.begin(), busiest.end(), [&](std::size_t a, std::size_t b) { return folders_[a].files > folders_[b].files; });
    busiest.resize(std::min(busiest.size(), kMaxOpenFolders));
    std::vector<bool> keep(folders_.size(), false);
    for (std::size_t i : busiest) keep[i] = folders_[i].files > 0;
    for (std::size_t i : order) {
      if (i == 0) continue;
      const std::string& key = folders_[i].key;
      const std::size_t slash = key.rfind('/');
      const std::string parent = slash == std::string::npos ? "" : key.substr(0, slash);
      const std::string leaf = slash == std::string::npos ? key : key.substr(slash + 1);
      UniqueFd reopened;
      int at = Fd(index_.at(parent), reopened);
      if (::mkdirat(at, leaf.c_str(), 0755) != 0) WriteFailed(errno);
      if (keep[i]) {
        int fd = ::openat(at, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) WriteFailed(errno);
        open_.emplace(i, UniqueFd(fd));
      }
    }
  }

  // The folder's descriptor: kept open, or opened into `holder`. Read-only once created, so the
  // writers share it without a lock.
  int Fd(std::size_t folder, UniqueFd& holder) const {
    if (folder == 0) return root_;
    if (auto it = open_.find(folder); it != open_.end()) return it->second.Get();
    // Below our own fresh folder, which holds no links, a relative path is safe.
    holder = UniqueFd(::openat(root_, folders_[folder].key.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (holder.Get() < 0) WriteFailed(errno);
    return holder.Get();
  }

 private:
  [[noreturn]] static void Clash(const std::string& key) {
    Invalid("\"" + Shown(key) + "\" is both a file and a folder");
  }
  struct Folder {
    std::string key;
    std::size_t files;
  };
  int root_;
  std::vector<Folder> folders_;
  std::unordered_map<std::string, std::size_t> index_;
  std::unordered_set<std::string> files_;
  std::map<std::size_t, UniqueFd> open_;
};

// [writing entries] ------------------------------------------------------------------------

void WriteAll(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      WriteFailed(errno);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Shared by the writers of one archive: the budget, the first failure, and the stop flag.
struct Shared {
  Shared(int fd, const Tree& t, ExtractBudget& b) : archiveFd(fd), tree(t), budget(b) {}
  int archiveFd;
  const Tree& tree;
  ExtractBudget& budget;
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::exception_ptr failure;

  void Fail(std::exception_ptr e) {
    std::lock_guard lock(mutex);
    if (!failure) failure = std::move(e);
    stop = true;
  }
  void Spend(std::uint64_t n) { budget.SpendBytes(n); }
};

class Writer {
 public:
  // `chunk`: how much is read and inflated at a time; the input also holds a whole local header.
  explicit Writer(Shared& shared, std::size_t chunk = kChunk)
      : s_(shared), chunk_(chunk), in_(chunk + 64 * 1024), out_(chunk) {
    if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  ~Writer() { inflateEnd(&z_); }
  // Called after each piece written; the calling thread reports progress through it.
  void OnProgress(std::function<void()> tick) { tick_ = std::move(tick); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Into the entry's file below the tree, or, with `into`, into memory.
  void Write(const Entry& e, bool keep, std::string* into = nullptr) {
    // One read brings the local header and, for small entries, all of the data.
    const std::uint64_t span = e.limit - e.localOffset;
    std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(span, in_.size()));
    ReadExact(s_.archiveFd, in_.data(), got, e.localOffset);
    const zf::LocalHeader h(in_.data());
    if (got < zf::LocalHeader::kSize || h.Signature() != zf::LocalHeader::kSignature)
      Damaged("the entry \"" + Shown(e.name) + "\" is missing");
    const std::size_t nameLength = h.NameLength(), extraLength = h.ExtraLength();
    const std::uint64_t start = zf::LocalHeader::kSize + nameLength + extraLength;
    if (start > got || start > span || span - start < e.compressed)
      Damaged("the entry \"" + Shown(e.name) + "\" is cut short");
    Entry local;
    local.crc = h.Crc();
    local.compressed = h.CompressedSize();
    local.size = h.Size();
    Zip64Fields(h.Extra(), extraLength, local, false);
    const bool described = (h.Flags() & zf::kFlagDataDescriptor) != 0;
    if (std::string_view(reinterpret_cast<const char*>(h.Name()), nameLength) != e.rawName)
      Invalid("the entry \"" + Shown(e.name) + "\" has another name in its local header");
    // With the sizes following the data, the local header may leave any of them zero.
    auto agrees = [described](std::uint64_t inLocal, std::uint64_t central) {
      return inLocal == central || (described && inLocal == 0);
    };
    if (h.Method() != e.method || !agrees(local.compressed, e.compressed) || !agrees(local.size, e.size) ||
        !agrees(local.crc, e.crc))
      Invalid("the sizes of \"" + Shown(e.name) + "\" differ between its two headers");

    UniqueFd holder, file;
    if (!into) {
      const int parent = s_.tree.Fd(e.folder, holder);
      file = UniqueFd(::openat(parent, e.parts.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
      if (file.Get() < 0) WriteFailed(errno);
    }

    std::uint64_t offset = e.localOffset + start, left = e.compressed, written = 0;
    std::size_t have = got - static_cast<std::size_t>(start);
    std::memmove(in_.data(), in_.data() + start, have);
    have = static_cast<std::size_t>(std::min<std::uint64_t>(have, left));
    offset += have;
    left -= have;
    uLong crc = crc32(0, nullptr, 0);
    auto emit = [&](const unsigned char* data, std::size_t n) {
      if (n == 0) return;
      if (written + n > e.size) Damaged("\"" + Shown(e.name) + "\" is larger than its header says");
      s_.Spend(n);
      crc = crc32(crc, data, static_cast<uInt>(n));
      if (into) into->append(reinterpret_cast<const char*>(data), n);
      else if (keep) WriteAll(file.Get(), data, n);
      written += n;
      if (tick_) tick_();
    };
    if (e.method == zf::kDeflated) inflateReset(&z_);
    bool ended = false;
    for (;;) {
      if (s_.stop) return;
      if (e.method == zf::kStored) {
        emit(in_.data(), have);
        ended = left == 0;
      } else {
        z_.next_in = in_.data();
        z_.avail_in = static_cast<uInt>(have);
        do {
          z_.next_out = out_.data();
          z_.avail_out = static_cast<uInt>(out_.size());
          int r = inflate(&z_, Z_NO_FLUSH);
          if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR)
            Damaged("\"" + Shown(e.name) + "\" cannot be unpacked");
          emit(out_.data(), out_.size() - z_.avail_out);
          if (r == Z_STREAM_END) { ended = true; break; }
          if (r == Z_BUF_ERROR && z_.avail_in == 0) break;
        } while (z_.avail_out == 0 || z_.avail_in > 0);
      }
      if (left == 0 || ended) break;
      have = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk_));
      ReadExact(s_.archiveFd, in_.data(), have, offset);
      offset += have;
      left -= have;
    }
    if (!ended || written != e.size || crc != e.crc)
      Damaged("the content of \"" + Shown(e.name) + "\" does not match its checksum");
    if (into) return;
    // Start writing it out now, so the sync before the import's rename finds little left to do.
    if (keep && written > 0) ::sync_file_range(file.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    if (::close(file.Release()) != 0) WriteFailed(errno);
  }

 private:
  Shared& s_;
  std::size_t chunk_;
  std::vector<unsigned char> in_;
  std::vector<unsigned char> out_;
  z_stream z_{};
  std::function<void()> tick_;
};

unsigned WriterCount(std::size_t files, std::uint64_t bytes) {
  // Threads only pay off once there is real work to share.
  if (files < 16 && bytes < (4u << 20)) return 1;
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<std::size_t>({cores, kMaxThreads, files}));
}

}  // namespace

bool IsClutter(std::string_view name) {
  return name == "__MACOSX" || name == ".DS_Store" || name.starts_with("._") || Ascii::SameIgnoringCase(name, "Thumbs.db") ||
         Ascii::SameIgnoringCase(name, "desktop.ini");
}

// [ExtractZip] -------------------------------------------------------------------------------

void ExtractBudget::SpendBytes(std::uint64_t n) {
  if (bytes.fetch_add(n) + n > maxBytes) throw ImportFailure(overBytesMessage);
}

void ExtractBudget::SpendEntries(std::uint64_t n, const char* what) {
  if (entries.fetch_add(n) + n > maxEntries)
    throw ImportFailure(std::string("The ") + what + " is too large to import: it holds more than " +
                        std::to_string(maxEntries) + " files");
}

void ExtractZip(int archiveFd, int destDirFd, ExtractBudget& budget) {
  struct stat st {};
  if (::fstat(archiveFd, &st) != 0)
    throw ImportFailure(std::string("The file could not be read: ") + std::strerror(errno));
  std::vector<Entry> entries = ReadDirectory(archiveFd, static_cast<std::uint64_t>(st.st_size), budget);

  Tree tree(destDirFd);
  std::vector<const Entry*> files;
  std::uint64_t announced = 0;
  for (Entry& e : entries) {
    if (e.parts.empty() || e.clutter) continue;
    tree.Add(e);
    if (e.type == EntryType::File) {
      files.push_back(&e);
      announced += e.size;
    }
  }
  tree.Create();
  budget.announced += announced;
  // In archive order, so the reads move forward through the file.
  std::sort(files.begin(), files.end(), [](const Entry* a, const Entry* b) { return a->localOffset < b->localOffset; });

  Shared shared(archiveFd, tree, budget);
  std::atomic<std::size_t> next{0};
  const bool reports = static_cast<bool>(budget.progress);
  auto work = [&](bool caller) {
    try {
      Writer writer(shared);
      std::uint64_t reported = 0;
      if (caller && reports)
        writer.OnProgress([&] {
          const std::uint64_t now = budget.bytes.load();
          if (now - reported < kChunk) return;  // often enough for a progress line, not per tiny file
          reported = now;
          budget.progress(now, budget.announced.load());
        });
      for (std::size_t i; !shared.stop && (i = next++) < files.size();) {
        const Entry& e = *files[i];
        writer.Write(e, !budget.keepContent || budget.keepContent(e.name));
      }
    } catch (...) {
      shared.Fail(std::current_exception());
    }
  };
  const unsigned count = WriterCount(files.size(), announced);
  std::vector<std::thread> helpers;
  try {
    for (unsigned i = 1; i < count; ++i) helpers.emplace_back(work, false);
  } catch (const std::system_error&) {
    // Fewer threads only make it slower.
  }
  work(true);
  for (std::thread& t : helpers) t.join();
  if (shared.failure) std::rethrow_exception(shared.failure);
  if (reports) budget.progress(budget.bytes.load(), budget.announced.load());
}

ZipPeek PeekZip(int archiveFd, const std::function<bool(std::string_view path)>& wanted, ExtractBudget& budget) {
  struct stat st {};
  if (::fstat(archiveFd, &st) != 0)
    throw ImportFailure(std::string("The file could not be read: ") + std::strerror(errno));
  std::vector<Entry> entries = ReadDirectory(archiveFd, static_cast<std::uint64_t>(st.st_size), budget);
  Tree tree(-1);  // for its checks of the names; nothing is created
  ZipPeek peek;
  std::vector<std::pair<const Entry*, std::string>> chosen;
  for (Entry& e : entries) {
    if (e.parts.empty() || e.clutter) continue;
    tree.Add(e);
    if (e.type != EntryType::File) continue;
    std::string path = Joined(e.parts, e.parts.size());
    if (wanted(path)) chosen.emplace_back(&e, path);
    peek.files.push_back(std::move(path));
  }
  Shared shared(archiveFd, tree, budget);
  // Manifests and names are small: buffers for them are quicker to make than the big ones.
  Writer writer(shared, 16 * 1024);
  for (const auto& [e, path] : chosen) writer.Write(*e, true, &peek.content[path]);
  return peek;
}

// [CopyFolder] -------------------------------------------------------------------------------

namespace {

void CopyTree(int from, int to, const std::string& path, std::size_t depth, ExtractBudget& budget,
              std::vector<unsigned char>& buffer) {
  if (depth > kMaxDepth) Invalid("\"" + Shown(path) + "\" is nested too deeply");
  int listFd = ::dup(from);
  if (listFd < 0) throw ImportFailure(std::string("The folder could not be read: ") + std::strerror(errno));
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listFd), ::closedir);
  if (!dir) {
    ::close(listFd);
    throw ImportFailure(std::string("The folder could not be read: ") + std::strerror(errno));
  }
  std::vector<std::string> names;
  for (dirent* d; (d = ::readdir(dir.get()));) {
    std::string name = d->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string shown = path.empty() ? name : path + "/" + name;
    budget.SpendEntries(1, "folder");
    DecodeName(shown, true, "is not valid UTF-8");
    if (name.size() > kMaxComponent) Invalid("the name \"" + Shown(shown) + "\" is too long");
    struct stat st {};
    if (::fstatat(from, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      throw ImportFailure("\"" + Shown(shown) + "\" could not be read: " + std::strerror(errno));
    if (S_ISLNK(st.st_mode)) Unsafe("it contains a symbolic link (\"" + Shown(shown) + "\")");
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
      Unsafe("it contains a device or other special file (\"" + Shown(shown) + "\")");
    if (IsClutter(name)) continue;
    if (S_ISDIR(st.st_mode)) {
      UniqueFd sub(::openat(from, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (sub.Get() < 0) throw ImportFailure("\"" + Shown(shown) + "\" could not be read: " + std::strerror(errno));
      if (::mkdirat(to, name.c_str(), 0755) != 0) WriteFailed(errno);
      UniqueFd made(::openat(to, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (made.Get() < 0) WriteFailed(errno);
      CopyTree(sub.Get(), made.Get(), shown, depth + 1, budget, buffer);
      continue;
    }
    UniqueFd in(::openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (in.Get() < 0 || ::fstat(in.Get(), &opened) != 0)
      throw ImportFailure("\"" + Shown(shown) + "\" could not be read: " + std::strerror(errno));
    if (!S_ISREG(opened.st_mode)) Unsafe("it contains a device or other special file (\"" + Shown(shown) + "\")");
    budget.announced += static_cast<std::uint64_t>(opened.st_size);
    UniqueFd out(::openat(to, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (out.Get() < 0) WriteFailed(errno);
    const bool keep = !budget.keepContent || budget.keepContent(shown);
    for (;;) {
      ssize_t n = ::read(in.Get(), buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw ImportFailure("\"" + Shown(shown) + "\" could not be read: " + std::strerror(errno));
      if (n == 0) break;
      budget.SpendBytes(static_cast<std::uint64_t>(n));
      if (keep) WriteAll(out.Get(), buffer.data(), static_cast<std::size_t>(n));
      if (budget.progress) budget.progress(budget.bytes.load(), budget.announced.load());
    }
    if (::close(out.Release()) != 0) WriteFailed(errno);
  }
}

}  // namespace

void CopyFolder(int sourceDirFd, int destDirFd, ExtractBudget& budget) {
  std::vector<unsigned char> buffer(kChunk);
  CopyTree(sourceDirFd, destDirFd, "", 0, budget, buffer);
}

}  // namespace Engine
