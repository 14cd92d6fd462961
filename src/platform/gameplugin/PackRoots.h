// Finding the packs and worlds in what one file unpacks to, from the paths of its files alone,
// so that the same answer comes from an unpacked folder and from an archive's directory.
//
// A folder holding manifest.json is a pack; one holding level.dat is a world (or a world
// template, when its manifest says so). Roots are found at any depth up to kMaxRootDepth folders
// below the top. Everything below a world belongs to it (worlds carry their own packs);
// anything else inside a pack is the pack's content, but a second root inside a pack is
// ambiguous and refused. Archives lying outside every root (.mcpack, .mcaddon, .mcworld,
// .mctemplate, .zip) are listed for the caller to open; every other file outside a root
// (screenshots, "How to install" folders, read-me files) belongs to nothing and is left out.
//
// Any thread; pure.
//
//   auto scan = Engine::FindPackRoots({"Pack/manifest.json", "Pack/a.png", "readme.txt"});
//   // scan.parts: one root, "Pack"
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Engine {

inline constexpr std::size_t kMaxRootDepth = 8;

struct PackRootPart {
  enum class Type { Pack, World, Archive };
  Type type = Type::Pack;
  // A root's folder ("" for the top) or an archive's path, '/'-separated, below the top.
  std::string path;
  bool hasManifest = false;  // a world root that also holds manifest.json (a template, perhaps)
};

struct PackRootScan {
  std::vector<PackRootPart> parts;  // sorted by path
};

// `files`: every file's path below the top, '/'-separated. Throws ImportFailure for a root
// inside a pack's root.
PackRootScan FindPackRoots(const std::vector<std::string>& files);

}  // namespace Engine
