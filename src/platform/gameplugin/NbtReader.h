// A reader of the game's little-endian NBT, the binary tree a world's level.dat holds after its
// 8-byte header (two little-endian 32-bit numbers: the storage version and the length of the
// rest). Read only: nothing here writes a world.
//
// Any thread; plain values. The input comes from a world folder anyone may have shared, so every
// length is checked against what is left, nesting and the number of values are bounded, and a
// damaged file gives an error in words, never a crash or a huge allocation.
//
//   std::string error;
//   auto level = Engine::ReadLevelDat(worldDir / "level.dat", error);
//   const Engine::NbtValue* on = level ? level->Path({"experiments", "gametest"}) : nullptr;
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class NbtValue {
 public:
  enum class Type : std::uint8_t {
    End = 0, Byte, Short, Int, Long, Float, Double, ByteArray, String, List, Compound, IntArray, LongArray
  };

  Type type = Type::End;
  std::string name;          // of a compound's member; empty for list items and the root
  std::int64_t integer = 0;  // Byte, Short, Int, Long
  double real = 0;           // Float, Double
  std::string bytes;         // String (as stored), and the raw little-endian payload of the arrays
  Type listType = Type::End;
  std::vector<NbtValue> items;                              // List
  std::vector<NbtValue> members;                            // Compound, in file order

  // The member of a compound with this name, or null (also when this is not a compound).
  const NbtValue* Find(std::string_view name) const;
  // Members of nested compounds, one name a level.
  const NbtValue* Path(std::initializer_list<std::string_view> names) const;
  bool IsInteger() const { return type >= Type::Byte && type <= Type::Long; }
};

struct NbtLimits {
  std::size_t maxDepth = 64;          // the game nests a few levels
  std::size_t maxValues = 200'000;    // a level.dat holds a few hundred
};

// The root compound of a little-endian NBT document (a named compound tag); `rootName` gets
// its name. Bytes after the root are an error.
std::optional<NbtValue> ParseNbt(std::string_view data, std::string& error, std::string* rootName = nullptr,
                                 const NbtLimits& limits = {});

// level.dat's content: the 8-byte header, whose length must match what follows, then NBT.
std::optional<NbtValue> ParseLevelDat(std::string_view data, std::string& error, const NbtLimits& limits = {});

// Reads and parses a level.dat file of at most 8 MiB; `error` says why not ("level.dat is missing").
std::optional<NbtValue> ReadLevelDat(const std::filesystem::path& file, std::string& error);

}  // namespace Engine
