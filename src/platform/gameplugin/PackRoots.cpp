/*
 * Decides from a list of file paths alone which folders are packs or worlds and which files are
 * archives to open. One pass over the paths collects candidate folders and archives, a second
 * accepts the outermost candidates, and archives outside the accepted roots are then added. The
 * result is sorted by path; a pack or world inside a pack throws instead.
 */
#include "platform/gameplugin/PackRoots.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "platform/gameplugin/ImportFailure.h"
#include "platform/text/Ascii.h"

namespace Engine {
namespace {

struct Candidate {
  bool manifest = false;
  bool level = false;
};

std::size_t DepthOf(std::string_view folder) {
  return folder.empty() ? 0 : 1 + static_cast<std::size_t>(std::count(folder.begin(), folder.end(), '/'));
}

// Hidden folders (".git", ".backup") are a tool's or a packer's, never a pack the user means.
bool Hidden(std::string_view path) {
  for (std::size_t at = 0; at < path.size();) {
    // `at` is at the start of a path part here, so "a/.git/x" is hidden while "a/b.c" is not.
    if (path[at] == '.') return true;
    const std::size_t slash = path.find('/', at);
    if (slash == std::string_view::npos) break;
    at = slash + 1;
  }
  return false;
}

bool IsArchiveName(std::string_view leaf) {
  const std::size_t dot = leaf.rfind('.');
  // A name that is only an extension, like ".zip", does not count.
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string ext = Ascii::Lower(leaf.substr(dot));
  return ext == ".mcpack" || ext == ".mcaddon" || ext == ".mcworld" || ext == ".mctemplate" || ext == ".zip";
}

// The root among `accepted` that holds `path` (a folder or a file's folder), if any.
const PackRootPart* Holder(const std::map<std::string, PackRootPart>& accepted, std::string_view folder,
                           bool includeSelf) {
  if (includeSelf)
    if (auto it = accepted.find(std::string(folder)); it != accepted.end()) return &it->second;
  // Climbs one folder at a time: "a/b/c" tries "a/b", "a", then "", the top. The nearest root is
  // returned.
  while (!folder.empty()) {
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string_view::npos ? std::string_view() : folder.substr(0, slash);
    if (auto it = accepted.find(std::string(folder)); it != accepted.end()) return &it->second;
  }
  return nullptr;
}

std::string Shown(const std::string& folder) { return folder.empty() ? "the top of the file" : "\"" + folder + "\""; }

}  // namespace

PackRootScan FindPackRoots(const std::vector<std::string>& files) {
  // The order matters below: "" sorts before "a", and "a" before "a/b", so an outer folder is
  // already accepted when its inner ones are checked.
  std::map<std::string, Candidate> candidates;  // sorted: a folder before what it holds
  std::vector<std::string> archives;
  for (const std::string& file : files) {
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash);
    const std::string_view leaf = slash == std::string::npos ? std::string_view(file) : std::string_view(file).substr(slash + 1);
    if (DepthOf(folder) > kMaxRootDepth || Hidden(file)) continue;
    if (leaf == "manifest.json") candidates[folder].manifest = true;
    else if (leaf == "level.dat") candidates[folder].level = true;
    else if (IsArchiveName(leaf)) archives.push_back(file);
  }

  std::map<std::string, PackRootPart> accepted;
  for (const auto& [folder, c] : candidates) {
    const PackRootPart* outer = Holder(accepted, folder, false);
    if (outer && outer->type == PackRootPart::Type::World) continue;  // the world's own packs
    if (outer)
      throw ImportFailure("The file holds a " + std::string(c.level ? "world" : "pack") + " inside a pack (\"" +
                          folder + "\" inside " + Shown(outer->path) +
                          "), so it is not clear what is meant; nothing is imported");
    PackRootPart part;
    // A folder with both files counts as a world; hasManifest still records the manifest.
    part.type = c.level ? PackRootPart::Type::World : PackRootPart::Type::Pack;
    part.path = folder;
    part.hasManifest = c.manifest;
    accepted.emplace(folder, std::move(part));
  }

  PackRootScan scan;
  // Moves the values out but leaves the keys, which are all that Holder needs for the archive
  // check below.
  for (auto& [folder, part] : accepted) scan.parts.push_back(std::move(part));
  for (const std::string& archive : archives) {
    const std::size_t slash = archive.rfind('/');
    const std::string_view folder = slash == std::string::npos ? std::string_view() : std::string_view(archive).substr(0, slash);
    // Includes the archive's own folder, so a zip lying beside a manifest.json is the pack's
    // content.
    if (Holder(accepted, folder, true)) continue;  // a root's content, as the game keeps it
    scan.parts.push_back({PackRootPart::Type::Archive, archive, false});
  }
  std::sort(scan.parts.begin(), scan.parts.end(),
            [](const PackRootPart& a, const PackRootPart& b) { return a.path < b.path; });
  return scan;
}

}  // namespace Engine
