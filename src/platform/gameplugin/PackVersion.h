// A pack or game version: three numbers and an optional pre-release tag ("1.21.0",
// "2.0.0-beta.1"). Manifests write versions either as [1, 2, 3] arrays or as "1.2.3" strings.
// A game version may carry a fourth number, its build ("1.21.80.3", as the launcher lists it),
// which is shown but never compared: packs ask for a game by three numbers, and the game holds
// every build of 1.21.80 to be 1.21.80.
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
  int build = -1;          // a game's fourth number; -1 when there is none

  // Accepts "1.2.3", "1.2.3-tag" and "1.2.3+build" (the build part is ignored).
  static std::optional<PackVersion> Parse(std::string_view text);
  // A game's version in the forms the game and its launcher show: "1.21.80", "1.21.80.3",
  // "v1.21.80", "1.21" (1.21.0); numbers may have leading zeros ("1.20.81.01").
  static std::optional<PackVersion> ParseGame(std::string_view text);
  std::string ToString() const;

  std::weak_ordering operator<=>(const PackVersion& other) const;
  bool operator==(const PackVersion& other) const { return (*this <=> other) == 0; }
};

}  // namespace Engine
