// Writes little-endian NBT and level.dat files for tests, as the game lays them out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace QfTest {

class NbtWriter {
 public:
  NbtWriter& Byte(std::string_view name, std::int8_t v) { return Tag(1, name).Le(static_cast<std::uint8_t>(v), 1); }
  NbtWriter& Short(std::string_view name, std::int16_t v) { return Tag(2, name).Le(static_cast<std::uint16_t>(v), 2); }
  NbtWriter& Int(std::string_view name, std::int32_t v) { return Tag(3, name).Le(static_cast<std::uint32_t>(v), 4); }
  NbtWriter& Long(std::string_view name, std::int64_t v) { return Tag(4, name).Le(static_cast<std::uint64_t>(v), 8); }
  NbtWriter& Float(std::string_view name, std::uint32_t bits) { return Tag(5, name).Le(bits, 4); }
  NbtWriter& Double(std::string_view name, std::uint64_t bits) { return Tag(6, name).Le(bits, 8); }
  NbtWriter& String(std::string_view name, std::string_view v) { return Tag(8, name).Text(v); }
  NbtWriter& Begin(std::string_view name) { return Tag(10, name); }  // a compound
  NbtWriter& End() { bytes_ += '\0'; return *this; }
  // A list header; the caller writes `count` payloads of `type` (Raw, or Payload* helpers).
  NbtWriter& List(std::string_view name, std::uint8_t type, std::int32_t count) {
    Tag(9, name);
    bytes_ += static_cast<char>(type);
    return Le(static_cast<std::uint32_t>(count), 4);
  }
  NbtWriter& Array(std::string_view name, std::uint8_t type, std::int32_t count, std::string_view payload) {
    Tag(type, name).Le(static_cast<std::uint32_t>(count), 4);
    bytes_ += payload;
    return *this;
  }
  NbtWriter& Raw(std::string_view b) { bytes_ += b; return *this; }
  NbtWriter& Le(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes_ += static_cast<char>((v >> (8 * i)) & 0xff);
    return *this;
  }
  NbtWriter& Text(std::string_view v) {
    Le(v.size(), 2);
    bytes_ += v;
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  NbtWriter& Tag(std::uint8_t type, std::string_view name) {
    bytes_ += static_cast<char>(type);
    return Text(name);
  }
  std::string bytes_;
};

// The 8-byte header (storage version, length of the rest) before the NBT.
inline std::string LevelDat(const std::string& nbt, std::int32_t storageVersion = 10) {
  NbtWriter header;
  header.Le(static_cast<std::uint32_t>(storageVersion), 4).Le(nbt.size(), 4);
  return header.Bytes() + nbt;
}

// A level.dat as the game writes one, with the Beta APIs experiment on or off (none: no
// experiments compound at all, as in worlds made before experiments existed).
inline std::string LevelDatWithBetaApis(int betaApis) {
  NbtWriter w;
  w.Begin("").String("LevelName", "Test World").Int("StorageVersion", 10);
  if (betaApis >= 0) w.Begin("experiments").Byte("experiments_ever_used", 1).Byte("gametest", static_cast<std::int8_t>(betaApis)).End();
  w.Long("LastPlayed", 1700000000).End();
  return LevelDat(w.Bytes());
}

}  // namespace QfTest
