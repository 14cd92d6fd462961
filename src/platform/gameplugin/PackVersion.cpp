#include "platform/gameplugin/PackVersion.h"

#include <charconv>

namespace Engine {
namespace {

bool ParseNumber(std::string_view text, int& out, bool leadingZeros = false) {
  if (!leadingZeros && text.size() > 1 && text[0] == '0') return false;
  while (leadingZeros && text.size() > 1 && text[0] == '0') text.remove_prefix(1);
  if (text.empty() || text.size() > 9) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<PackVersion> PackVersion::Parse(std::string_view text) {
  if (auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
  PackVersion v;
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    v.preRelease = std::string(text.substr(dash + 1));
    if (v.preRelease.empty()) return std::nullopt;
    text = text.substr(0, dash);
  }
  int* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    auto dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    if (!ParseNumber(text.substr(0, dot), *parts[i])) return std::nullopt;
    text = i < 2 ? text.substr(dot + 1) : std::string_view();
  }
  return v;
}

std::optional<PackVersion> PackVersion::ParseGame(std::string_view text) {
  const char* space = " \t\r\n";
  const auto start = text.find_first_not_of(space);
  if (start == std::string_view::npos) return std::nullopt;
  text = text.substr(start, text.find_last_not_of(space) - start + 1);
  if (text[0] == 'v' || text[0] == 'V') text.remove_prefix(1);
  int numbers[4] = {0, 0, 0, -1};
  int count = 0;
  while (true) {
    if (count == 4) return std::nullopt;
    const auto dot = text.find('.');
    if (!ParseNumber(text.substr(0, dot), numbers[count++], true)) return std::nullopt;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  if (count < 2) return std::nullopt;
  return PackVersion{numbers[0], numbers[1], numbers[2], {}, numbers[3]};
}

std::string PackVersion::ToString() const {
  std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (build >= 0) s += "." + std::to_string(build);
  if (!preRelease.empty()) s += "-" + preRelease;
  return s;
}

std::weak_ordering PackVersion::operator<=>(const PackVersion& other) const {
  if (auto c = major <=> other.major; c != 0) return c;
  if (auto c = minor <=> other.minor; c != 0) return c;
  if (auto c = patch <=> other.patch; c != 0) return c;
  if (preRelease.empty() != other.preRelease.empty())
    return preRelease.empty() ? std::weak_ordering::greater : std::weak_ordering::less;
  return preRelease <=> other.preRelease;
}

}  // namespace Engine
