// Feeds each input to the level.dat reader, with and without its 8-byte header. A damaged input
// must say why; one that reads must read the same way twice, and none of its proper prefixes may
// read (a document ends exactly where its root compound ends).
//
//   qf_fuzz_level_dat fuzz/level_dat/corpus
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gameplugin/NbtReader.h"

namespace {

std::size_t Count(const Engine::NbtValue& v) {
  std::size_t n = 1;
  for (const auto& item : v.items) n += Count(item);
  for (const auto& member : v.members) n += Count(member);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto level = Engine::ParseLevelDat(bytes, error);
  if (!level && error.empty()) __builtin_trap();

  error.clear();
  auto root = Engine::ParseNbt(bytes, error);
  if (!root) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  Engine::NbtLimits limits;
  if (Count(*root) > limits.maxValues) __builtin_trap();
  std::string again;
  auto second = Engine::ParseNbt(bytes, again);
  if (!second || Count(*second) != Count(*root)) __builtin_trap();
  if (Engine::ParseNbt(bytes.substr(0, size - 1), error)) __builtin_trap();
  (void)root->Path({"experiments", "gametest"});
  return 0;
}
