// A pack or game version: three numbers and an optional pre-release tag ("1.21.0",
// "2.0.0-beta.1"). Manifests write versions either as [1, 2, 3] arrays or as "1.2.3" strings.
//
// Any thread may use it; it is a plain value.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

struct PackVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;
  std::string preRelease;  // empty for a release; a pre-release sorts before its release

  // Accepts "1.2.3", "1.2.3-tag" and "1.2.3+build" (the build part is ignored).
  static std::optional<PackVersion> Parse(std::string_view text);
  std::string ToString() const;

  std::strong_ordering operator<=>(const PackVersion& other) const;
  bool operator==(const PackVersion& other) const { return (*this <=> other) == 0; }
};

}  // namespace Engine
