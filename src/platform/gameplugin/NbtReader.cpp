/*
 * Turns little-endian NBT bytes into a tree of NbtValue nodes by recursive descent. ReadLevelDat
 * loads the file, ParseLevelDat checks and strips its header, and ParseNbt runs a Reader over the
 * rest, whose Root hands the tree to the recursive Payload. All reads share one cursor, which
 * moves only after a check against the bytes left. A failure stores its message and returns false
 * through every level. The finished tree holds copies, so the input may be freed after parsing.
 */
#include "platform/gameplugin/NbtReader.h"

#include <bit>
#include <type_traits>

#include "platform/fs/AtomicFile.h"

namespace Engine {
namespace {

using Type = NbtValue::Type;

// Builds the number byte by byte, so neither the host's byte order nor the alignment of `bytes`
// matters: 2C 01 gives 0x2C | 0x01 << 8 = 300. The caller must have checked that sizeof(T) bytes
// are there.
template <typename T>
T LittleEndian(const char* bytes) {
  using U = std::make_unsigned_t<T>;
  U value = 0;
  // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended over the
  // higher bits; widening to U before the shift gives a 64-bit value room for shifts up to 56.
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<U>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  return static_cast<T>(value);
}

// Good for one parse: the cursor and the value count are never reset. After a false return the
// output may be partly filled.
class Reader {
 public:
  Reader(std::string_view data, const NbtLimits& limits) : data_(data), limits_(limits) {}

  bool Root(NbtValue& root, std::string* rootName) {
    std::uint8_t type = 0;
    if (!U8(type)) return false;
    if (type != static_cast<std::uint8_t>(Type::Compound)) return Fail("it does not start with a compound");
    std::string name;
    if (!Text(name) || !Payload(Type::Compound, root, 0)) return false;
    if (pos_ != data_.size()) return Fail("it has " + std::to_string(data_.size() - pos_) + " bytes after its end");
    if (rootName) *rootName = std::move(name);
    return true;
  }

  std::string error;

 private:
  // Returns false so that a caller can report and leave in one statement; the first message is
  // kept.
  bool Fail(std::string why) {
    if (error.empty()) error = std::move(why);
    return false;
  }
  bool Need(std::size_t n) {
    // Subtracting cannot wrap, as pos_ never passes the end, whereas pos_ + n could for a huge n.
    if (data_.size() - pos_ < n) return Fail("it is cut short at byte " + std::to_string(pos_));
    return true;
  }
  template <typename T>
  bool Little(T& out) {
    if (!Need(sizeof(T))) return false;
    out = LittleEndian<T>(data_.data() + pos_);
    pos_ += sizeof(T);
    return true;
  }
  bool U8(std::uint8_t& out) { return Little(out); }
  bool Text(std::string& out) {
    std::uint16_t n = 0;
    if (!Little(n) || !Need(n)) return false;
    out.assign(data_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  // A count of elements of `size` bytes each, checked against what is left before anything is
  // allocated for them.
  bool Count(std::size_t elementSize, std::size_t& count) {
    std::int32_t n = 0;
    if (!Little(n)) return false;
    // The cursor is already past the 4-byte length, so step back to name where it began.
    if (n < 0) return Fail("it has a negative length at byte " + std::to_string(pos_ - 4));
    count = static_cast<std::size_t>(n);
    // Dividing avoids an overflow in count * elementSize: with 10 bytes left and elements of 4, 10
    // / 4 = 2, so a count of 3 is refused. Asking Need for one byte more than is left always
    // fails, which yields the usual "cut short" message.
    if (elementSize > 0 && count > (data_.size() - pos_) / elementSize) return Need(data_.size() - pos_ + 1);
    return true;
  }
  bool Raw(std::size_t elementSize, NbtValue& v) {
    std::size_t n = 0;
    if (!Count(elementSize, n)) return false;
    v.bytes.assign(data_.data() + pos_, n * elementSize);
    pos_ += n * elementSize;
    return true;
  }

  // Fills `v` from the cursor on. Each value counts towards maxValues, containers and the root
  // included, while depth is tested only for lists and compounds: the root is at depth 0, so a
  // limit of 64 allows containers at depths 0 to 63.
  bool Payload(Type type, NbtValue& v, std::size_t depth) {
    if (++values_ > limits_.maxValues) return Fail("it holds more than " + std::to_string(limits_.maxValues) + " values");
    v.type = type;
    switch (type) {
      case Type::Byte: { std::int8_t x; if (!Little(x)) return false; v.integer = x; return true; }
      case Type::Short: { std::int16_t x; if (!Little(x)) return false; v.integer = x; return true; }
      case Type::Int: { std::int32_t x; if (!Little(x)) return false; v.integer = x; return true; }
      case Type::Long: { std::int64_t x; if (!Little(x)) return false; v.integer = x; return true; }
      case Type::Float: {
        std::uint32_t x;
        if (!Little(x)) return false;
        // Read as an integer first, since LittleEndian works on integer types only, then
        // reinterpreted bit for bit.
        v.real = std::bit_cast<float>(x);
        return true;
      }
      case Type::Double: {
        std::uint64_t x;
        if (!Little(x)) return false;
        v.real = std::bit_cast<double>(x);
        return true;
      }
      case Type::ByteArray: return Raw(1, v);
      case Type::IntArray: return Raw(4, v);
      case Type::LongArray: return Raw(8, v);
      case Type::String: return Text(v.bytes);
      case Type::List: {
        if (depth >= limits_.maxDepth) return Fail("it nests more than " + std::to_string(limits_.maxDepth) + " levels deep");
        std::uint8_t element = 0;
        if (!U8(element)) return false;
        if (element > static_cast<std::uint8_t>(Type::LongArray))
          return Fail("it has a list of unknown type " + std::to_string(element));
        v.listType = static_cast<Type>(element);
        std::size_t n = 0;
        // Every element takes at least one byte, except in a list of End, which holds nothing.
        if (!Count(v.listType == Type::End ? 0 : 1, n)) return false;
        // Whatever count was stored, `items` stays empty.
        if (v.listType == Type::End) return true;
        v.items.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
          v.items.emplace_back();
          // The reference to back() stays valid during the recursion, which appends only to the
          // child's own vectors.
          if (!Payload(v.listType, v.items.back(), depth + 1)) return false;
        }
        return true;
      }
      case Type::Compound: {
        if (depth >= limits_.maxDepth) return Fail("it nests more than " + std::to_string(limits_.maxDepth) + " levels deep");
        for (;;) {
          std::uint8_t member = 0;
          if (!U8(member)) return false;
          // An End byte closes the compound and has no name after it, so it must be tested before
          // Text.
          if (member == static_cast<std::uint8_t>(Type::End)) return true;
          if (member > static_cast<std::uint8_t>(Type::LongArray))
            return Fail("it has a value of unknown type " + std::to_string(member) + " at byte " + std::to_string(pos_ - 1));
          std::string name;
          if (!Text(name)) return false;
          v.members.emplace_back();
          v.members.back().name = std::move(name);
          if (!Payload(static_cast<Type>(member), v.members.back(), depth + 1)) return false;
        }
      }
      case Type::End: break;
    }
    return Fail("it has a value of type End");
  }

  std::string_view data_;
  NbtLimits limits_;
  std::size_t pos_ = 0;
  std::size_t values_ = 0;
};

}  // namespace

// A linear search; if a name occurs twice, the first in file order wins. The pointer is into
// `members` and lasts only as long as that vector is unchanged.
const NbtValue* NbtValue::Find(std::string_view name) const {
  for (const NbtValue& member : members)
    if (member.name == name) return &member;
  return nullptr;
}

// An empty list of names gives this value itself.
const NbtValue* NbtValue::Path(std::initializer_list<std::string_view> names) const {
  const NbtValue* v = this;
  for (std::string_view name : names)
    if (!(v = v->Find(name))) return nullptr;
  return v;
}

std::optional<NbtValue> ParseNbt(std::string_view data, std::string& error, std::string* rootName,
                                 const NbtLimits& limits) {
  Reader reader(data, limits);
  NbtValue root;
  if (!reader.Root(root, rootName)) {
    error = reader.error;
    return std::nullopt;
  }
  return root;
}

std::optional<NbtValue> ParseLevelDat(std::string_view data, std::string& error, const NbtLimits& limits) {
  // Must come first: it covers the read at offset 4 and keeps size() - 8 from wrapping. A file of
  // 108 bytes has to state a length of 100.
  if (data.size() < 8) {
    error = "level.dat is too short for its header";
    return std::nullopt;
  }
  const std::uint32_t length = LittleEndian<std::uint32_t>(data.data() + 4);
  if (length != data.size() - 8) {
    error = "level.dat says it holds " + std::to_string(length) + " bytes but holds " + std::to_string(data.size() - 8);
    return std::nullopt;
  }
  auto root = ParseNbt(data.substr(8), error, nullptr, limits);
  // Byte positions in the inner message count from after the header, so "byte 12" is offset 20 in
  // the file.
  if (!root) error = "level.dat is damaged: " + error;
  return root;
}

std::optional<NbtValue> ReadLevelDat(const std::filesystem::path& file, std::string& error) {
  Fs::ReadResult read = Fs::ReadRegularFile(file.string(), 8u << 20);
  switch (read.status) {
    case Fs::ReadStatus::Ok: return ParseLevelDat(read.bytes, error);
    case Fs::ReadStatus::Missing: error = "level.dat is missing"; break;
    case Fs::ReadStatus::NotRegular: error = "level.dat is not a file"; break;
    case Fs::ReadStatus::TooLarge: error = "level.dat is too large"; break;
    case Fs::ReadStatus::Failed: error = "level.dat could not be read: " + read.reason; break;
  }
  return std::nullopt;
}

}  // namespace Engine
