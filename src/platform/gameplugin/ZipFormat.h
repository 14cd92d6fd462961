// The zip format's records, each a view over its bytes with a named accessor per field: the one
// place that knows the layouts. A view checks nothing: its caller has made sure the record's
// fixed part (kSize bytes) is there, and checks the signature and the lengths it then reads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Engine::ZipFormat {

// Little-endian, as every field of the format.
inline std::uint64_t Le(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

namespace detail {
class View {
 public:
  explicit View(const unsigned char* p) : p_(p) {}
  const unsigned char* Data() const { return p_; }

 protected:
  std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(Le(p_ + at, 2)); }
  std::uint32_t U32(std::size_t at) const { return static_cast<std::uint32_t>(Le(p_ + at, 4)); }
  std::uint64_t U64(std::size_t at) const { return Le(p_ + at, 8); }
  const unsigned char* p_;
};
}  // namespace detail

// General purpose flags.
constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;  // sizes and checksum follow the data
constexpr std::uint16_t kFlagStrongEncryption = 0x0040;
constexpr std::uint16_t kFlagUtf8 = 0x0800;

// Compression methods.
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kBzip2 = 12;
constexpr std::uint16_t kLzma = 14;
constexpr std::uint16_t kAesEncrypted = 99;

// The system that made an entry: the high byte of "version made by".
constexpr unsigned kHostMsDos = 0;
constexpr unsigned kHostUnix = 3;
constexpr unsigned kHostNtfs = 10;
constexpr unsigned kHostOsx = 19;

// A 32-bit size or offset with this value, or a 16-bit count with 0xFFFF, lives in a zip64 field.
constexpr std::uint32_t kZip64Marker32 = 0xFFFFFFFF;
constexpr std::uint16_t kZip64Marker16 = 0xFFFF;

class LocalHeader : public detail::View {
 public:
  static constexpr std::uint32_t kSignature = 0x04034b50;
  static constexpr std::size_t kSize = 30;
  using View::View;
  std::uint32_t Signature() const { return U32(0); }
  std::uint16_t Flags() const { return U16(6); }
  std::uint16_t Method() const { return U16(8); }
  std::uint32_t Crc() const { return U32(14); }
  std::uint32_t CompressedSize() const { return U32(18); }
  std::uint32_t Size() const { return U32(22); }
  std::uint16_t NameLength() const { return U16(26); }
  std::uint16_t ExtraLength() const { return U16(28); }
  const unsigned char* Name() const { return p_ + kSize; }
  const unsigned char* Extra() const { return p_ + kSize + NameLength(); }
};

class CentralHeader : public detail::View {
 public:
  static constexpr std::uint32_t kSignature = 0x02014b50;
  static constexpr std::size_t kSize = 46;
  // The most one header can take: its fixed part and three 16-bit lengths.
  static constexpr std::size_t kMaxSize = kSize + 3 * 0xFFFF;
  using View::View;
  std::uint32_t Signature() const { return U32(0); }
  std::uint16_t MadeBy() const { return U16(4); }
  unsigned Host() const { return MadeBy() >> 8; }
  std::uint16_t Flags() const { return U16(8); }
  std::uint16_t Method() const { return U16(10); }
  std::uint32_t Crc() const { return U32(16); }
  std::uint32_t CompressedSize() const { return U32(20); }
  std::uint32_t Size() const { return U32(24); }
  std::uint16_t NameLength() const { return U16(28); }
  std::uint16_t ExtraLength() const { return U16(30); }
  std::uint16_t CommentLength() const { return U16(32); }
  std::uint32_t ExternalAttributes() const { return U32(38); }
  std::uint32_t LocalHeaderOffset() const { return U32(42); }
  const unsigned char* Name() const { return p_ + kSize; }
  const unsigned char* Extra() const { return p_ + kSize + NameLength(); }
  std::size_t TotalSize() const { return kSize + NameLength() + ExtraLength() + CommentLength(); }
};

class EndRecord : public detail::View {
 public:
  static constexpr std::uint32_t kSignature = 0x06054b50;
  static constexpr std::size_t kSize = 22;
  static constexpr std::size_t kMaxComment = 0xFFFF;
  using View::View;
  std::uint32_t Signature() const { return U32(0); }
  std::uint16_t Disk() const { return U16(4); }
  std::uint16_t DirectoryDisk() const { return U16(6); }
  std::uint16_t EntriesOnDisk() const { return U16(8); }
  std::uint16_t Entries() const { return U16(10); }
  std::uint32_t DirectorySize() const { return U32(12); }
  std::uint32_t DirectoryOffset() const { return U32(16); }
  std::uint16_t CommentLength() const { return U16(20); }
};

// Just before the end record; points at the zip64 end record.
class Zip64Locator : public detail::View {
 public:
  static constexpr std::uint32_t kSignature = 0x07064b50;
  static constexpr std::size_t kSize = 20;
  using View::View;
  std::uint32_t Signature() const { return U32(0); }
  std::uint32_t RecordDisk() const { return U32(4); }
  std::uint64_t RecordOffset() const { return U64(8); }
  std::uint32_t Disks() const { return U32(16); }
};

class Zip64EndRecord : public detail::View {
 public:
  static constexpr std::uint32_t kSignature = 0x06064b50;
  static constexpr std::size_t kSize = 56;
  using View::View;
  std::uint32_t Signature() const { return U32(0); }
  std::uint32_t Disk() const { return U32(16); }
  std::uint32_t DirectoryDisk() const { return U32(20); }
  std::uint64_t EntriesOnDisk() const { return U64(24); }
  std::uint64_t Entries() const { return U64(32); }
  std::uint64_t DirectorySize() const { return U64(40); }
  std::uint64_t DirectoryOffset() const { return U64(48); }
};

// One block of an extra field: an id, a length, and that many bytes.
class ExtraBlock : public detail::View {
 public:
  static constexpr std::size_t kSize = 4;
  static constexpr std::uint16_t kZip64 = 0x0001;
  static constexpr std::uint16_t kUnicodePath = 0x7075;  // Info-ZIP: version, crc of the name, UTF-8 name
  using View::View;
  std::uint16_t Id() const { return U16(0); }
  std::uint16_t Length() const { return U16(2); }
  const unsigned char* Body() const { return p_ + kSize; }
};

// The header of an LZMA entry's data: the encoder's version, then the length of the properties
// that follow it (5 for LZMA1).
struct LzmaHeader {
  static constexpr std::size_t kSize = 4;
  static std::uint16_t PropertiesLength(const unsigned char* p) { return static_cast<std::uint16_t>(Le(p + 2, 2)); }
};
constexpr std::uint16_t kFlagLzmaEndMarker = 0x0002;  // the LZMA stream ends with its own marker

}  // namespace Engine::ZipFormat
