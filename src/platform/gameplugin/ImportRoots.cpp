#include "platform/gameplugin/ImportRoots.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/gameplugin/ImportFailure.h"
#include "platform/gameplugin/PackNames.h"
#include "platform/gameplugin/ZipExtractor.h"

namespace Engine::Importer {
namespace {

namespace fs = std::filesystem;

bool IsJunk(const std::string& name) { return name.empty() || name[0] == '.' || IsClutter(name); }

bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(p, ec));
}

std::vector<fs::directory_entry> Listing(const fs::path& dir) {
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (!IsJunk(it->path().filename().string())) entries.push_back(*it);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  return entries;
}

// The folder holding `marker`: dir itself, or its one wrapper folder.
std::optional<fs::path> FindRoot(const fs::path& dir, const char* marker) {
  if (IsFile(dir / marker)) return dir;
  std::vector<fs::path> subfolders;
  for (const auto& e : Listing(dir)) {
    std::error_code ec;
    if (e.is_directory(ec)) subfolders.push_back(e.path());
  }
  if (subfolders.size() == 1 && IsFile(subfolders[0] / marker)) return subfolders[0];
  return std::nullopt;
}

std::vector<fs::path> PackFolders(const fs::path& dir) {
  std::vector<fs::path> packs;
  for (const auto& e : Listing(dir)) {
    std::error_code ec;
    if (e.is_directory(ec) && IsFile(e.path() / "manifest.json")) packs.push_back(e.path());
  }
  return packs;
}

std::optional<fs::path> OnlySubfolder(const fs::path& dir) {
  std::optional<fs::path> only;
  for (const auto& e : Listing(dir)) {
    std::error_code ec;
    if (!e.is_directory(ec)) continue;
    if (only) return std::nullopt;
    only = e.path();
  }
  return only;
}

}  // namespace

std::vector<StagedItem> Unpacker::Unpack(int fileFd, FileType type) { return Items(Extract(fileFd), type, fileStem_); }

std::vector<StagedItem> Unpacker::UnpackFolder(int folderFd) {
  UniqueFd dir;
  fs::path folder = staging_.NewFolder(dir);
  CopyFolder(folderFd, dir.Get(), budget_);
  return Items(folder, FileType::Addon, fileStem_);
}

std::vector<StagedItem> Unpacker::Items(const fs::path& folder, FileType type, const std::string& stem) {
  std::vector<StagedItem> items;
  if (type == FileType::Addon) {
    AddonItems(folder, true, items);
  } else if (type == FileType::Pack && !FindRoot(folder, "manifest.json")) {
    // Behaviour and resource pack side by side in one .mcpack, at the top or in one wrapper.
    std::vector<fs::path> packs = PackFolders(folder);
    if (packs.empty()) {
      auto wrapper = OnlySubfolder(folder);
      if (wrapper) packs = PackFolders(*wrapper);
    }
    if (packs.size() < 2) throw ImportFailure("The file is not a valid add-on: manifest.json is missing");
    for (const fs::path& p : packs) items.push_back(Single(p, FileType::Pack, p.filename().string()));
  } else {
    items.push_back(Single(folder, type, stem));
  }
  return items;
}

fs::path Unpacker::Extract(int fileFd) {
  UniqueFd dir;
  fs::path folder = staging_.NewFolder(dir);
  ExtractZip(fileFd, dir.Get(), budget_);
  return folder;
}

StagedItem Unpacker::Single(const fs::path& folder, FileType type, const std::string& stem) {
  StagedItem item;
  if (type == FileType::World) {
    auto root = FindRoot(folder, "level.dat");
    if (!root) throw ImportFailure("The file is not a valid world: level.dat is missing");
    item.kind = PackKind::World;
    item.folder = *root;
    std::string level = ReadSmallFile(*root / "levelname.txt");
    item.name = WorldDisplayName(level);
    if (item.name.empty()) item.name = stem;
    return item;
  }
  auto root = FindRoot(folder, "manifest.json");
  if (!root) throw ImportFailure("The file is not a valid add-on: manifest.json is missing");
  std::string error;
  item.manifest = PackManifest::Load(*root / "manifest.json", error);
  if (!item.manifest) throw ImportFailure("The file is not a valid add-on: " + error);
  item.kind = item.manifest->kind;
  item.folder = *root;
  item.name = PackDisplayName(*root, item.manifest->name);
  if (item.name.empty()) item.name = stem;
  if (type == FileType::Template) {
    if (item.kind != PackKind::WorldTemplate)
      throw ImportFailure("The file is not a valid world template: its manifest describes a " +
                          std::string(KindWords(item.kind)));
    if (!IsFile(*root / "level.dat"))
      throw ImportFailure("The file is not a valid world template: level.dat is missing");
  }
  return item;
}

void Unpacker::AddonItems(const fs::path& dir, bool mayDescend, std::vector<StagedItem>& items) {
  if (IsFile(dir / "manifest.json")) {
    items.push_back(Single(dir, FileType::Pack, fileStem_));
    return;
  }
  std::vector<fs::path> subfolders;
  for (const auto& e : Listing(dir)) {
    const fs::path& p = e.path();
    std::error_code ec;
    if (e.is_directory(ec)) {
      subfolders.push_back(p);
      if (IsFile(p / "manifest.json")) items.push_back(Single(p, FileType::Pack, p.filename().string()));
      continue;
    }
    std::string ext = Extension(p);
    std::optional<FileType> inner = ext == ".zip" ? FileType::Pack : TypeOf(ext);
    if (!inner) continue;
    std::string innerName = p.filename().string();
    if (*inner == FileType::Addon)
      throw ImportFailure("The add-on holds another add-on (\"" + innerName +
                          "\"); add-ons inside add-ons are not supported");
    try {
      UniqueFd fd(::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
      if (fd.Get() < 0) CannotWrite("a temporary file", errno);
      fs::path folder = Extract(fd.Get());
      ::unlink(p.c_str());  // only the unpacked copy is needed from here on
      for (StagedItem& item : Items(folder, *inner, p.stem().string())) items.push_back(std::move(item));
    } catch (const ImportFailure& f) {
      throw ImportFailure(std::string(f.what()) + " (in \"" + innerName + "\")");
    }
  }
  if (items.empty() && mayDescend && subfolders.size() == 1) {
    AddonItems(subfolders[0], false, items);
    return;
  }
  if (items.empty()) throw ImportFailure("The file is not a valid add-on: it holds no packs");
}

}  // namespace Engine::Importer
