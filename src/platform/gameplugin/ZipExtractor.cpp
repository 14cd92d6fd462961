// Sections: [names] [reading the central directory] [unpacking entries] [name encodings]
// [planning the tree] [writing entries] [ExtractZip] [CopyFolder]
#include "platform/gameplugin/ZipExtractor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <bzlib.h>
#include <lzma.h>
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
#include "platform/gameplugin/UsableCores.h"
#include "platform/gameplugin/ZipFormat.h"
#include "platform/gameplugin/ZipNames.h"
#include "platform/text/Ascii.h"
#include "platform/text/Utf8.h"

namespace Engine {
namespace {

constexpr std::size_t kMaxDepth = 64;
constexpr std::size_t kMaxComponent = 255;
constexpr std::size_t kChunk = 256 * 1024;
constexpr std::size_t kMaxOpenFolders = 256;
constexpr unsigned kMaxThreads = 8;
constexpr unsigned kMetadataThreads = 4;
constexpr std::uint64_t kSmallFile = 16 * 1024;       // on average: the work is creating files
constexpr std::uint64_t kEarlyWriteback = 64 * 1024;  // and larger: its writeback starts at once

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

// "320.5 MiB": one decimal, so that two sizes in one message can be told apart.
std::string FormatSize(std::uint64_t bytes) {
  if (bytes >= (1ull << 30)) return fmt::format("{:.1f} GiB", static_cast<double>(bytes) / (1ull << 30));
  if (bytes >= (1ull << 20)) return fmt::format("{:.1f} MiB", static_cast<double>(bytes) / (1ull << 20));
  if (bytes >= (1ull << 10)) return fmt::format("{:.1f} KiB", static_cast<double>(bytes) / (1ull << 10));
  return fmt::format("{} bytes", bytes);
}

// [names] ----------------------------------------------------------------------------------

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A name as it may be shown to a user: short, with control characters and bytes that are not
// UTF-8 written as \xNN so that nothing reaches a terminal as a command.
std::string Shown(std::string_view name) {
  std::string out;
  std::size_t i = 0;
  for (; i < name.size() && out.size() < 120;) {
    std::size_t n = Utf8::ValidSequenceLength(name, i);
    const bool c1 = n == 2 && static_cast<unsigned char>(name[i]) == 0xC2 &&
                    static_cast<unsigned char>(name[i + 1]) <= 0x9F;
    if (n == 0 || (n == 1 && IsControl(static_cast<unsigned char>(name[i])))) {
      out += fmt::format("\\x{:02X}", static_cast<unsigned char>(name[i]));
      ++i;
    } else if (c1) {
      out += fmt::format("\\u{:04X}", static_cast<unsigned char>(name[i + 1]));
      i += 2;
    } else {
      out.append(name, i, n);
      i += n;
    }
  }
  if (i < name.size()) out += "...";
  return out;
}

// Refuses a name (already UTF-8) with a control character: C0, DEL or C1.
void CheckControls(std::string_view name) {
  if (ZipNames::HasControlCharacter(name))
    Invalid("the name \"" + Shown(name) + "\" holds a control character");
}

// A name that must be UTF-8; `utf8Why` says why when it is not.
std::string Utf8Name(std::string_view raw, std::string_view utf8Why) {
  for (char c : raw)
    if (IsControl(static_cast<unsigned char>(c)))
      Invalid("the name \"" + Shown(raw) + "\" holds a control character");
  if (!Utf8::IsValid(raw)) Invalid("the name \"" + Shown(raw) + "\" " + std::string(utf8Why));
  CheckControls(raw);
  return std::string(raw);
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
  bool marked = false;  // the name's encoding is known: the UTF-8 flag or a Unicode path field
  unsigned host = 0;
  std::uint32_t external = 0;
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
  Directory d{end.DirectoryOffset(), end.DirectorySize(), end.Entries()};
  const std::uint64_t endAt = fileSize - tail + at;
  const bool zip64 = d.count == zf::kZip64Marker16 || d.size == zf::kZip64Marker32 || d.offset == zf::kZip64Marker32;
  // With a zip64 record, its own fields say which disk; the 16-bit ones may only point to it.
  auto disk16 = [zip64](std::uint16_t v) { return v == 0 || (zip64 && v == zf::kZip64Marker16); };
  if (!disk16(end.Disk()) || !disk16(end.DirectoryDisk()) || end.EntriesOnDisk() != end.Entries())
    Invalid("it is split over several files");
  if (zip64) {
    if (at < zf::Zip64Locator::kSize) Damaged("its zip64 end record is missing");
    const zf::Zip64Locator locator(&buf[at - zf::Zip64Locator::kSize]);
    if (locator.Signature() != zf::Zip64Locator::kSignature) Damaged("its zip64 end record is missing");
    if (locator.RecordDisk() != 0 || locator.Disks() > 1) Invalid("it is split over several files");
    const std::uint64_t z64 = locator.RecordOffset();
    unsigned char rec[zf::Zip64EndRecord::kSize];
    if (z64 > endAt || endAt - z64 < sizeof rec) Damaged("its zip64 end record is out of place");
    ReadExact(fd, rec, sizeof rec, z64);
    const zf::Zip64EndRecord record(rec);
    if (record.Signature() != zf::Zip64EndRecord::kSignature) Damaged("its zip64 end record is missing");
    if (record.Disk() != 0 || record.DirectoryDisk() != 0 || record.EntriesOnDisk() != record.Entries())
      Invalid("it is split over several files");
    d = {record.DirectoryOffset(), record.DirectorySize(), record.Entries()};
  }
  if (d.offset > endAt || d.size > endAt - d.offset) Damaged("its central directory is out of place");
  // Every entry takes a header's fixed part at least: a count beyond that is a lie, whatever
  // limit it would pass or wrap.
  if (d.count > d.size / zf::CentralHeader::kSize)
    Damaged(fmt::format("its end record claims {} entries, more than its central directory can hold", d.count));
  return d;
}

// Reads the central directory a window at a time, so that memory follows the headers really
// read and not the size the end record claims.
class DirectoryReader {
 public:
  DirectoryReader(int fd, const Directory& d) : fd_(fd), next_(d.offset), end_(d.offset + d.size) {}

  // The next n bytes (n <= CentralHeader::kMaxSize), valid until the next call; nullptr when the
  // directory ends first.
  const unsigned char* Peek(std::size_t n) {
    if (n > have_.size() - at_ + (end_ - next_)) return nullptr;
    if (have_.size() - at_ < n) {
      have_.erase(have_.begin(), have_.begin() + static_cast<std::ptrdiff_t>(at_));
      at_ = 0;
      const std::size_t more = static_cast<std::size_t>(std::min<std::uint64_t>(end_ - next_, kWindow));
      const std::size_t kept = have_.size();
      have_.resize(kept + more);
      ReadExact(fd_, have_.data() + kept, more, next_);
      next_ += more;
    }
    return have_.data() + at_;
  }
  void Skip(std::size_t n) { at_ += n; }
  bool AtEnd() const { return at_ == have_.size() && next_ == end_; }

 private:
  static constexpr std::size_t kWindow = 1 << 20;
  int fd_;
  std::uint64_t next_, end_;
  std::vector<unsigned char> have_;
  std::size_t at_ = 0;
};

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

bool KnownMethod(std::uint16_t m) {
  return m == zf::kStored || m == zf::kDeflated || m == zf::kBzip2 || m == zf::kLzma;
}

// The headers, with names as stored: their encoding is decided once every name is known.
std::vector<Entry> ReadHeaders(int fd, const Directory& d, ExtractBudget& budget) {
  budget.SpendEntries(d.count, "file");
  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(d.count));  // bounded by the entry limit, just spent
  DirectoryReader reader(fd, d);
  for (std::uint64_t k = 0; k < d.count; ++k) {
    const unsigned char* fixed = reader.Peek(zf::CentralHeader::kSize);
    if (!fixed || zf::CentralHeader(fixed).Signature() != zf::CentralHeader::kSignature)
      Damaged("its central directory is cut short");
    const unsigned char* p = reader.Peek(zf::CentralHeader(fixed).TotalSize());
    if (!p) Damaged("its central directory is cut short");
    const zf::CentralHeader h(p);
    Entry e;
    e.flags = h.Flags();
    e.method = h.Method();
    e.crc = h.Crc();
    e.compressed = h.CompressedSize();
    e.size = h.Size();
    e.external = h.ExternalAttributes();
    e.host = h.Host();
    e.localOffset = h.LocalHeaderOffset();
    e.rawName.assign(reinterpret_cast<const char*>(h.Name()), h.NameLength());
    Zip64Fields(h.Extra(), h.ExtraLength(), e, true);
    if ((e.flags & (zf::kFlagEncrypted | zf::kFlagStrongEncryption)) != 0 || e.method == zf::kAesEncrypted)
      throw ImportFailure("The file is password-protected, so it cannot be imported");
    if ((e.flags & zf::kFlagUtf8) != 0) {
      e.name = Utf8Name(e.rawName, "is marked as UTF-8 but is not");
      e.marked = true;
    } else if (std::optional<std::string> unicode = UnicodePath(h.Extra(), h.ExtraLength(), e.rawName)) {
      e.name = Utf8Name(*unicode, "is marked as UTF-8 but is not");
      e.marked = true;
    } else {
      for (char c : e.rawName)
        if (IsControl(static_cast<unsigned char>(c)))
          Invalid("the name \"" + Shown(e.rawName) + "\" holds a control character");
    }
    reader.Skip(h.TotalSize());
    entries.push_back(std::move(e));
  }
  if (!reader.AtEnd()) Damaged("its end record and its central directory disagree on the number of entries");
  return entries;
}

// Each entry's data must end before the next entry starts: two entries sharing data, or
// overlapping, are how archives smuggle files past a reader and how bombs multiply.
void CheckLayout(std::vector<Entry>& entries, const Directory& d) {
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
        Invalid("the entries \"" + Shown(e.name.empty() ? e.rawName : e.name) + "\" and \"" +
                Shown(byOffset[i + 1]->name.empty() ? byOffset[i + 1]->rawName : byOffset[i + 1]->name) +
                "\" share the same data");
      Damaged("the data of \"" + Shown(e.name.empty() ? e.rawName : e.name) + "\" overlaps another entry");
    }
  }
}

// The type, the path and the checks that need the name in UTF-8.
void Classify(Entry& e) {
  CheckControls(e.name);
  const mode_t mode = e.host == zf::kHostUnix ? static_cast<mode_t>(e.external >> 16) : 0;
  const mode_t type = mode & S_IFMT;
  if (type == S_IFLNK) Unsafe("it contains a symbolic link (\"" + Shown(e.name) + "\")");
  if (type != 0 && type != S_IFREG && type != S_IFDIR)
    Unsafe("it contains a device or other special file (\"" + Shown(e.name) + "\")");
  const bool folder = type == S_IFDIR || e.name.ends_with('/') || e.name.ends_with('\\') ||
                      (type == 0 && (e.external & 0x10) != 0);
  e.type = folder ? EntryType::Folder : EntryType::File;
  if (!folder && !KnownMethod(e.method))
    Invalid(fmt::format("\"{}\" is compressed in a way the installer does not know (method {})", Shown(e.name),
                        e.method));
  if (!folder && e.method == zf::kStored && e.compressed != e.size)
    Damaged("the sizes of \"" + Shown(e.name) + "\" disagree");
  e.parts = SafeComponents(e.name, e.name);
  e.clutter = AnyClutter(e.parts);
}

// [unpacking entries] ----------------------------------------------------------------------

// A byte buffer left uninitialised: reads fill it, and pages never touched cost nothing, so a
// reader for a few small entries is cheap to make.
class ByteBuffer {
 public:
  void Make(std::size_t size) {
    bytes_.reset(new unsigned char[size]);
    size_ = size;
  }
  bool empty() const { return size_ == 0; }
  unsigned char* data() { return bytes_.get(); }
  std::size_t size() const { return size_; }

 private:
  std::unique_ptr<unsigned char[]> bytes_;
  std::size_t size_ = 0;
};

using Sink = std::function<void(const unsigned char* data, std::size_t size)>;

// Reads entries' data and unpacks it, checking the local header against the central one, the
// size and the checksum. One per thread; the streams are reused from entry to entry.
class EntryReader {
 public:
  // `chunk`: how much is read and unpacked at a time. The buffers are made at the first read,
  // and the input's also holds a whole local header.
  explicit EntryReader(int archiveFd, std::size_t chunk = kChunk) : fd_(archiveFd), chunk_(chunk) {
    if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  ~EntryReader() {
    inflateEnd(&z_);
    EndBzip2();
    lzma_end(&lzma_);
  }
  EntryReader(const EntryReader&) = delete;
  EntryReader& operator=(const EntryReader&) = delete;

  // False when `stop` was raised before the end.
  bool Read(const Entry& e, const Sink& sink, const std::atomic<bool>* stop = nullptr) {
    if (in_.empty()) {
      in_.Make(chunk_ + zf::LocalHeader::kSize + 2 * 0xFFFF);
      out_.Make(chunk_);
    }
    // One read brings the local header and, for small entries, all of the data.
    const std::uint64_t span = e.limit - e.localOffset;
    std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(span, in_.size()));
    ReadExact(fd_, in_.data(), got, e.localOffset);
    const std::uint64_t start = CheckLocalHeader(e, got, span);

    std::uint64_t offset = e.localOffset + start, left = e.compressed;
    std::size_t have = got - static_cast<std::size_t>(start);
    std::memmove(in_.data(), in_.data() + start, have);
    have = static_cast<std::size_t>(std::min<std::uint64_t>(have, left));
    offset += have;
    left -= have;
    written_ = 0;
    crc_ = crc32(0, nullptr, 0);
    entry_ = &e;
    sink_ = &sink;
    // An empty entry may have no data at all, whatever its method says (an empty deflated file).
    bool ended = e.compressed == 0;
    if (!ended) Begin(e);
    first_ = true;
    while (!ended) {
      if (stop && *stop) return false;
      ended = Feed(e, in_.data(), have, left == 0);
      first_ = false;
      if (left == 0 || ended) break;
      have = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk_));
      ReadExact(fd_, in_.data(), have, offset);
      offset += have;
      left -= have;
    }
    EndBzip2();
    if (!ended || written_ != e.size || crc_ != e.crc)
      Damaged("the content of \"" + Shown(e.name) + "\" does not match its checksum");
    return true;
  }

 private:
  // Where the data starts, after the local header has been checked against the central one.
  std::uint64_t CheckLocalHeader(const Entry& e, std::size_t got, std::uint64_t span) {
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
    if (std::string_view(reinterpret_cast<const char*>(h.Name()), nameLength) != e.rawName)
      Invalid("the entry \"" + Shown(e.name) + "\" has another name in its local header");
    // The local header may leave the sizes and checksum zero: with the sizes after the data,
    // and as some tools write anyway. The central directory has them.
    auto agrees = [](std::uint64_t inLocal, std::uint64_t central) { return inLocal == central || inLocal == 0; };
    if (h.Method() != e.method || !agrees(local.compressed, e.compressed) || !agrees(local.size, e.size) ||
        !agrees(local.crc, e.crc))
      Invalid("the sizes of \"" + Shown(e.name) + "\" differ between its two headers");
    return start;
  }

  void Emit(const unsigned char* data, std::size_t n) {
    if (n == 0) return;
    if (written_ + n > entry_->size) Damaged("\"" + Shown(entry_->name) + "\" is larger than its header says");
    crc_ = crc32(crc_, data, static_cast<uInt>(n));
    written_ += n;
    (*sink_)(data, n);
  }

  [[noreturn]] void Corrupt(const Entry& e) { Damaged("\"" + Shown(e.name) + "\" cannot be unpacked"); }

  void Begin(const Entry& e) {
    if (e.method == zf::kDeflated) {
      inflateReset(&z_);
    } else if (e.method == zf::kBzip2) {
      bz_ = bz_stream{};
      if (BZ2_bzDecompressInit(&bz_, 0, 0) != BZ_OK) throw std::bad_alloc();
      bzActive_ = true;
    }
  }

  void EndBzip2() {
    if (bzActive_) BZ2_bzDecompressEnd(&bz_);
    bzActive_ = false;
  }

  // Unpacks one piece of the entry's data; true once its stream has ended.
  bool Feed(const Entry& e, const unsigned char* data, std::size_t n, bool last) {
    switch (e.method) {
      case zf::kStored:
        Emit(data, n);
        return last;
      case zf::kDeflated: {
        z_.next_in = const_cast<unsigned char*>(data);
        z_.avail_in = static_cast<uInt>(n);
        do {
          z_.next_out = out_.data();
          z_.avail_out = static_cast<uInt>(out_.size());
          int r = inflate(&z_, Z_NO_FLUSH);
          if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) Corrupt(e);
          Emit(out_.data(), out_.size() - z_.avail_out);
          if (r == Z_STREAM_END) return true;
          if (r == Z_BUF_ERROR && z_.avail_in == 0) break;
        } while (z_.avail_out == 0 || z_.avail_in > 0);
        return false;
      }
      case zf::kBzip2: {
        bz_.next_in = reinterpret_cast<char*>(const_cast<unsigned char*>(data));
        bz_.avail_in = static_cast<unsigned>(n);
        for (;;) {
          bz_.next_out = reinterpret_cast<char*>(out_.data());
          bz_.avail_out = static_cast<unsigned>(out_.size());
          int r = BZ2_bzDecompress(&bz_);
          if (r != BZ_OK && r != BZ_STREAM_END) Corrupt(e);
          Emit(out_.data(), out_.size() - bz_.avail_out);
          if (r == BZ_STREAM_END) return true;
          if (bz_.avail_in == 0 && bz_.avail_out != 0) return false;
        }
      }
      case zf::kLzma:
        return FeedLzma(e, data, n);
      default:
        Corrupt(e);
    }
  }

  // Zip's LZMA data: a 4-byte header (the encoder's version, the length of the properties), the
  // properties, then the raw stream. Fed to liblzma as a .lzma stream, whose 13-byte header is
  // the properties and the size (unknown when the stream carries its own end marker).
  bool FeedLzma(const Entry& e, const unsigned char* data, std::size_t n) {
    if (first_) {
      if (n < zf::LzmaHeader::kSize || zf::LzmaHeader::PropertiesLength(data) != 5 ||
          n < zf::LzmaHeader::kSize + 5)
        Corrupt(e);
      unsigned char header[13];
      std::memcpy(header, data + zf::LzmaHeader::kSize, 5);
      // A dictionary larger than the entry is never used: asking for less bounds the memory by
      // what the entry really is, not by what its properties claim.
      const std::uint64_t dictionary = zf::Le(header + 1, 4);
      const std::uint64_t enough = std::max<std::uint64_t>(e.size, 4096);
      if (dictionary > enough)
        for (int i = 0; i < 4; ++i) header[1 + i] = static_cast<unsigned char>((enough >> (8 * i)) & 0xFF);
      const std::uint64_t size = (e.flags & zf::kFlagLzmaEndMarker) ? UINT64_MAX : e.size;
      for (int i = 0; i < 8; ++i) header[5 + i] = static_cast<unsigned char>((size >> (8 * i)) & 0xFF);
      if (lzma_alone_decoder(&lzma_, kLzmaMemory) != LZMA_OK) throw std::bad_alloc();
      lzma_.next_in = header;
      lzma_.avail_in = sizeof header;
      lzma_.next_out = out_.data();
      lzma_.avail_out = out_.size();
      if (lzma_code(&lzma_, LZMA_RUN) != LZMA_OK || lzma_.avail_in != 0) Corrupt(e);
      data += zf::LzmaHeader::kSize + 5;
      n -= zf::LzmaHeader::kSize + 5;
    }
    lzma_.next_in = data;
    lzma_.avail_in = n;
    for (;;) {
      lzma_.next_out = out_.data();
      lzma_.avail_out = out_.size();
      lzma_ret r = lzma_code(&lzma_, LZMA_RUN);
      if (r == LZMA_MEMLIMIT_ERROR)
        Invalid("\"" + Shown(e.name) + "\" needs more memory to unpack than the installer allows");
      if (r != LZMA_OK && r != LZMA_STREAM_END && r != LZMA_BUF_ERROR) Corrupt(e);
      Emit(out_.data(), out_.size() - lzma_.avail_out);
      if (r == LZMA_STREAM_END) return true;
      if (lzma_.avail_in == 0 && lzma_.avail_out != 0) return false;
    }
  }

  static constexpr std::uint64_t kLzmaMemory = 160ull << 20;
  int fd_;
  std::size_t chunk_;
  ByteBuffer in_;
  ByteBuffer out_;
  z_stream z_{};
  bz_stream bz_{};
  bool bzActive_ = false;
  lzma_stream lzma_ = LZMA_STREAM_INIT;
  const Entry* entry_ = nullptr;
  const Sink* sink_ = nullptr;
  std::uint64_t written_ = 0;
  uLong crc_ = 0;
  bool first_ = true;
};

// [name encodings] -------------------------------------------------------------------------

bool IsAsciiName(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The non-ASCII strings of the archive's JSON files: what the pack calls its files.
std::unordered_set<std::string> References(const std::vector<Entry>& entries, EntryReader& reader) {
  constexpr std::uint64_t kMaxFile = 4 << 20, kMaxTotal = 32 << 20;
  constexpr std::size_t kMaxFiles = 4096;
  std::unordered_set<std::string> found;
  std::uint64_t total = 0;
  std::size_t files = 0;
  for (const Entry& e : entries) {
    const std::string_view raw = e.rawName;
    if (raw.size() < 5 || !Ascii::SameIgnoringCase(raw.substr(raw.size() - 5), ".json") || e.size > kMaxFile ||
        !KnownMethod(e.method))
      continue;
    if (total + e.size > kMaxTotal || ++files > kMaxFiles) break;
    total += e.size;
    std::string text;
    text.reserve(static_cast<std::size_t>(e.size));
    try {
      reader.Read(e, [&](const unsigned char* data, std::size_t n) { text.append(reinterpret_cast<const char*>(data), n); });
    } catch (const ImportFailure&) {
      continue;  // the extraction says what is wrong with it
    }
    ZipNames::CollectNonAsciiStrings(text, found);
  }
  return found;
}

// Gives every entry its name in UTF-8. Unmarked names stay UTF-8 when all of them are; else one
// code page is chosen for them all.
void DecodeNames(std::vector<Entry>& entries, ExtractBudget& budget, EntryReader& reader) {
  std::vector<std::string_view> high;
  bool allUtf8 = true;
  for (const Entry& e : entries)
    if (!e.marked && !IsAsciiName(e.rawName)) {
      high.push_back(e.rawName);
      allUtf8 = allUtf8 && Utf8::IsValid(e.rawName);
    }
  std::string encoding = budget.nameEncoding, label = budget.nameEncoding;
  if (encoding.empty() && (high.empty() || allUtf8)) encoding = label = "UTF-8";
  if (encoding.empty()) {
    const ZipNames::Choice choice =
        ZipNames::Choose(high, References(entries, reader),
                         budget.nameLocale.empty() ? ZipNames::LocaleFromEnvironment() : budget.nameLocale);
    encoding = choice.iconvName;
    label = choice.label;
    std::string why;
    switch (choice.why) {
      case ZipNames::Choice::Why::References:
        why = "under which the pack's files are where its JSON names them";
        break;
      case ZipNames::Choice::Why::Locale:
        why = "as the system's language suggests; --name-encoding chooses another";
        break;
      case ZipNames::Choice::Why::Default:
        why = "the usual encoding of such names; --name-encoding chooses another";
        break;
    }
    std::string notice = "The file's names do not say their encoding; they were read as " + label + ", " + why;
    if (std::find(budget.notices.begin(), budget.notices.end(), notice) == budget.notices.end())
      budget.notices.push_back(std::move(notice));
  }
  ZipNames::NameDecoder decode(encoding);
  for (Entry& e : entries) {
    if (e.marked) continue;
    std::optional<std::string> name = decode(e.rawName);
    if (!name) {
      for (char c : e.rawName)
        if (IsControl(static_cast<unsigned char>(c)))
          Invalid("the name \"" + Shown(e.rawName) + "\" holds a control character");
      Invalid("the name \"" + Shown(e.rawName) + "\" is not valid " + label);
    }
    e.name = std::move(*name);
  }
}

std::vector<Entry> ReadDirectory(int fd, std::uint64_t fileSize, ExtractBudget& budget, EntryReader& reader) {
  const Directory d = FindDirectory(fd, fileSize);
  std::vector<Entry> entries = ReadHeaders(fd, d, budget);
  CheckLayout(entries, d);
  DecodeNames(entries, budget, reader);
  for (Entry& e : entries) Classify(e);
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
        parent_.push_back(i == 1 ? 0 : index_.at(Joined(e.parts, i - 1)));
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
    // One component at a time from the nearest folder kept open: a whole relative path may be
    // longer than the kernel takes.
    std::vector<std::size_t> chain;
    std::size_t at = folder;
    while (at != 0 && !open_.count(at)) {
      chain.push_back(at);
      at = parent_[at];
    }
    int fd = at == 0 ? root_ : open_.at(at).Get();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      const std::string& key = folders_[*it].key;
      const std::size_t slash = key.rfind('/');
      const char* leaf = key.c_str() + (slash == std::string::npos ? 0 : slash + 1);
      UniqueFd next(::openat(fd, leaf, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (next.Get() < 0) WriteFailed(errno);
      holder = std::move(next);
      fd = holder.Get();
    }
    return fd;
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
  std::vector<std::size_t> parent_{0};  // each folder's parent, by index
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
  bool smallFiles = false;  // the work is creating files more than writing bytes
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
  explicit Writer(Shared& shared) : s_(shared), reader_(shared.archiveFd) {}
  // Called after each piece written; the calling thread reports progress through it.
  void OnProgress(std::function<void()> tick) { tick_ = std::move(tick); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void Write(const Entry& e, bool keep) {
    UniqueFd holder;
    const int parent = s_.tree.Fd(e.folder, holder);
    UniqueFd file(::openat(parent, e.parts.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (file.Get() < 0) WriteFailed(errno);
    const Sink sink = [&](const unsigned char* data, std::size_t n) {
      s_.Spend(n);
      if (keep) WriteAll(file.Get(), data, n);
      if (tick_) tick_();
    };
    if (!reader_.Read(e, sink, &s_.stop)) return;
    // Start writing it out now, so the sync before the import's rename finds little left to do.
    // Where the archive is many small files they are left to that sync, which writes them back
    // in batches: started one by one they cost this thread more CPU than creating them.
    if (keep && e.size > 0 && (!s_.smallFiles || e.size >= kEarlyWriteback))
      ::sync_file_range(file.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    if (::close(file.Release()) != 0) WriteFailed(errno);
  }

 private:
  Shared& s_;
  EntryReader reader_;
  std::function<void()> tick_;
};

bool SmallFiles(std::size_t files, std::uint64_t bytes) { return files > 0 && bytes / files < kSmallFile; }

unsigned WriterCount(std::size_t files, std::uint64_t bytes) {
  // Threads only pay off once there is real work to share.
  if (files < 16 && bytes < (4u << 20)) return 1;
  const unsigned cores = UsableCores();
  unsigned count = static_cast<unsigned>(std::min<std::size_t>({cores, kMaxThreads, files}));
  // Where the files are small the work is the kernel's (creating inodes and directory entries,
  // under locks the threads contend for): more threads add CPU time and little speed.
  if (SmallFiles(files, bytes)) count = std::min(count, kMetadataThreads);
  return count;
}

}  // namespace

bool IsClutter(std::string_view name) {
  return name == "__MACOSX" || name == ".DS_Store" || name.starts_with("._") || Ascii::SameIgnoringCase(name, "Thumbs.db") ||
         Ascii::SameIgnoringCase(name, "desktop.ini");
}

// [ExtractZip] -------------------------------------------------------------------------------

namespace {

[[noreturn]] void NoSpace(std::uint64_t needed, std::uint64_t free) {
  throw ImportFailure("There is not enough free space on the game's disk to import the file: it needs " +
                      FormatSize(needed) + ", and " + FormatSize(free) + " are free");
}

// Adds n to a counter unless that would pass `limit` (or wrap); the counter is unchanged then.
bool AddWithin(std::atomic<std::uint64_t>& counter, std::uint64_t n, std::uint64_t limit) {
  std::uint64_t now = counter.load();
  do {
    if (n > limit || now > limit - n) return false;
  } while (!counter.compare_exchange_weak(now, now + n));
  return true;
}

}  // namespace

void ExtractBudget::SpendBytes(std::uint64_t n) {
  const std::uint64_t before = bytes.load();
  if (!AddWithin(bytes, n, std::min(maxBytes, freeBytes))) {
    if (maxBytes <= freeBytes) throw ImportFailure(overBytesMessage);
    NoSpace(std::max(before + n, announced.load()), freeBytes);
  }
}

void ExtractBudget::SpendEntries(std::uint64_t n, const char* what) {
  if (!AddWithin(entries, n, maxEntries))
    throw ImportFailure(std::string("The ") + what + " is too large to import: it holds more than " +
                        std::to_string(maxEntries) + " files");
}

void ExtractBudget::Announce(std::uint64_t more) {
  const std::uint64_t done = bytes.load();
  const std::uint64_t needed = more > UINT64_MAX - done ? UINT64_MAX : done + more;
  // The sizes are checked as each entry is written, so a claim beyond the limits would fail
  // there anyway: refusing it now saves writing the part that fits.
  if (needed > maxBytes) throw ImportFailure(overBytesMessage);
  if (needed > freeBytes) NoSpace(needed, freeBytes);
}

void ExtractZip(int archiveFd, int destDirFd, ExtractBudget& budget) {
  struct stat st {};
  if (::fstat(archiveFd, &st) != 0)
    throw ImportFailure(std::string("The file could not be read: ") + std::strerror(errno));
  std::vector<Entry> entries;
  {
    EntryReader reader(archiveFd, 64 * 1024);  // for the JSON the names are checked against, if any
    entries = ReadDirectory(archiveFd, static_cast<std::uint64_t>(st.st_size), budget, reader);
  }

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
  budget.Announce(announced);
  tree.Create();
  budget.announced += announced;
  // In archive order, so the reads move forward through the file.
  std::sort(files.begin(), files.end(), [](const Entry* a, const Entry* b) { return a->localOffset < b->localOffset; });

  Shared shared(archiveFd, tree, budget);
  shared.smallFiles = SmallFiles(files.size(), announced);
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
  // Manifests and names are small: buffers for them are quicker to make than the big ones.
  EntryReader reader(archiveFd, 16 * 1024);
  std::vector<Entry> entries = ReadDirectory(archiveFd, static_cast<std::uint64_t>(st.st_size), budget, reader);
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
  for (const auto& [e, path] : chosen) {
    std::string& into = peek.content[path];
    reader.Read(*e, [&](const unsigned char* data, std::size_t n) {
      budget.SpendBytes(n);
      into.append(reinterpret_cast<const char*>(data), n);
    });
  }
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
    Utf8Name(shown, "is not valid UTF-8");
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
