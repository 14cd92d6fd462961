// Small helpers for the game plugin's tests: zip archives crafted in memory with libarchive's
// writer (also with entries no honest tool would write), manifests, and a temporary folder.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace QfTest {

struct ZipItem {
  enum class Type { File, Folder, Symlink, Hardlink };
  ZipItem(std::string name_, std::string data_, Type type_ = Type::File, std::string target_ = {})
      : name(std::move(name_)), data(std::move(data_)), type(type_), target(std::move(target_)) {}
  std::string name;
  std::string data;
  Type type = Type::File;
  std::string target;  // of a link
};

struct ZipOptions {
  bool store = false;  // no compression
  std::string password;
};

std::string MakeZip(const std::vector<ZipItem>& items, const ZipOptions& options = {});

// An entry of a zip written byte by byte (stored, not compressed), for names in a chosen
// encoding and for archives that disagree with themselves.
struct RawEntry {
  RawEntry(std::string name_, std::string data_, bool utf8 = false)
      : name(std::move(name_)), data(std::move(data_)), utf8Flag(utf8) {}
  std::string name;           // the bytes stored as the name
  std::string data;
  bool utf8Flag = false;      // general purpose bit 11
  std::string localName;      // a different name in the local header, when not empty
  std::uint32_t localSizeDelta = 0;  // added to the sizes in the local header
  int sameDataAs = -1;        // index of an earlier entry whose local header this one points at
  std::uint16_t method = 0;   // with `packed` as the stored bytes when not 0 (see Packed)
  std::string packed;
  std::uint16_t flags = 0;    // more general purpose bits
  bool zeroLocalSizes = false;  // sizes and checksum left zero in the local header, as some tools do
};
// `data` compressed for zip method 8 (raw deflate), 12 (BZip2) or 14 (LZMA with zip's header;
// `endMarker` also sets the flag that says so).
RawEntry Packed(std::string name, std::string data, std::uint16_t method, bool endMarker = false);
struct RawZipOptions {
  bool endRecord = true;
  bool zip64 = false;  // sizes and offsets in zip64 fields and a zip64 end record, as streaming tools write
  std::uint16_t madeBy = 0x0314;  // the system in the high byte: 3 Unix (macOS's tools too), 0 MS-DOS (Windows's)
  std::uint32_t zip64Disk = 0;   // the disk number in the zip64 end record
  std::uint64_t zip64Count = 0;  // the entry count in the zip64 end record, when not 0
};
std::string RawZip(const std::vector<RawEntry>& entries, const RawZipOptions& options = {});

// Each regular file below root with a digest of its bytes, for comparing trees.
std::vector<std::pair<std::string, std::uint32_t>> DigestsOf(const std::filesystem::path& root);
std::uint32_t Digest(const std::string& bytes);
// Rewrites the unix file type and mode that the central directory records for `name`.
void SetUnixMode(std::string& zip, const std::string& name, std::uint32_t mode);

struct ManifestFields {
  std::string name = "Test Pack";
  std::string uuid;          // fresh when empty
  std::string version = "[1, 0, 0]";
  std::string moduleType = "resources";
  std::vector<std::string> dependencies;
  std::string minEngine = "[1, 20, 0]";
  int format = 2;
};
std::string Manifest(const ManifestFields& fields);
std::string FreshUuid();

void WriteBytes(const std::filesystem::path& file, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& file);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// While set, renameat2 with any flag fails with EINVAL in this test program (RenameFlags.cpp).
extern std::atomic<bool> renameFlagsUnsupported;

// Every path below `root` (not following links), relative to it, sorted.
std::vector<std::string> TreeOf(const std::filesystem::path& root);

}  // namespace QfTest
