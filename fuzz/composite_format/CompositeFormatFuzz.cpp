// Feeds any pattern to the composite formatter and compares it with a slow, direct reference
// implementation of the same rules: both must agree on whether the pattern is valid and on the
// text; an invalid pattern comes back unchanged.
//
// Input: byte 0 = how many arguments (low two bits, 0 to 3) and which are absent (bits 2 to 4),
// the rest = the pattern.
//   ./qf_fuzz_composite_format fuzz/composite_format/corpus
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/phrases/CompositeFormat.h"

using namespace Engine;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The rules written out directly, without fmt; arguments are ASCII, so padding counts bytes.
std::optional<std::string> Reference(std::string_view p, const std::vector<std::optional<std::string>>& args) {
  std::string out;
  size_t i = 0, n = p.size();
  while (i < n) {
    if (p[i] == '}') {
      if (i + 1 < n && p[i + 1] == '}') { out += '}'; i += 2; continue; }
      return std::nullopt;
    }
    if (p[i] != '{') { out += p[i++]; continue; }
    if (i + 1 < n && p[i + 1] == '{') { out += '{'; i += 2; continue; }
    ++i;
    if (i >= n || !Digit(p[i])) return std::nullopt;
    size_t index = 0;
    while (i < n && Digit(p[i])) {
      index = index * 10 + static_cast<size_t>(p[i++] - '0');
      if (index >= 1000000) return std::nullopt;
    }
    while (i < n && p[i] == ' ') ++i;
    long width = 0;
    bool left = false;
    if (i < n && p[i] == ',') {
      ++i;
      while (i < n && p[i] == ' ') ++i;
      if (i < n && p[i] == '-') { left = true; ++i; }
      if (i >= n || !Digit(p[i])) return std::nullopt;
      while (i < n && Digit(p[i])) {
        width = width * 10 + (p[i++] - '0');
        if (width > 999) return std::nullopt;
      }
      while (i < n && p[i] == ' ') ++i;
    }
    if (i < n && p[i] == ':') {
      ++i;
      for (;;) {
        if (i >= n) return std::nullopt;
        bool doubled = i + 1 < n && p[i + 1] == p[i];
        if (p[i] == '{' && !doubled) return std::nullopt;
        if (p[i] == '}' && !doubled) break;
        i += (p[i] == '{' || p[i] == '}') ? 2 : 1;
      }
    }
    if (i >= n || p[i] != '}') return std::nullopt;
    ++i;
    if (index >= args.size()) return std::nullopt;
    std::string value = args[index].value_or("");
    std::string pad(value.size() < static_cast<size_t>(width) ? static_cast<size_t>(width) - value.size() : 0, ' ');
    out += left ? value + pad : pad + value;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 2048) return 0;
  static const char* const values[] = {"a", "xyz", ""};
  std::vector<std::optional<std::string>> args;
  for (int i = 0; i < (data[0] & 3); ++i) {
    if (data[0] & (4 << i)) args.emplace_back(std::nullopt);
    else args.emplace_back(values[i % 3]);
  }
  const std::string_view pattern(reinterpret_cast<const char*>(data + 1), size - 1);

  CompositeFormatResult r = CompositeFormat::Format(pattern, args);
  std::optional<std::string> expected = Reference(pattern, args);
  Check(r.ok() == expected.has_value());
  if (r.ok()) {
    Check(r.text == *expected);
  } else {
    Check(r.text == pattern);
    Check(r.errorOffset <= pattern.size());
  }
  return 0;
}
