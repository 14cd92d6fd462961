#include "platform/gameplugin/PackVersion.h"

#include <charconv>

namespace Engine {
namespace {

bool ParseNumber(std::string_view text, int& out) {
  if (text.empty() || text.size() > 9) return false;
  if (text.size() > 1 && text[0] == '0') return false;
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

std::string PackVersion::ToString() const {
  std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!preRelease.empty()) s += "-" + preRelease;
  return s;
}

std::strong_ordering PackVersion::operator<=>(const PackVersion& other) const {
  if (auto c = major <=> other.major; c != 0) return c;
  if (auto c = minor <=> other.minor; c != 0) return c;
  if (auto c = patch <=> other.patch; c != 0) return c;
  if (preRelease.empty() != other.preRelease.empty())
    return preRelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  return preRelease <=> other.preRelease;
}

}  // namespace Engine
