#include "platform/gameplugin/ImportRoots.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include "platform/gameplugin/ImportFailure.h"
#include "platform/gameplugin/PackNames.h"
#include "platform/gameplugin/PackRoots.h"
#include "platform/gameplugin/ZipExtractor.h"

namespace Engine::Importer {
namespace {

namespace fs = std::filesystem;

std::string Leaf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string Stem(const std::string& path) {
  const std::string leaf = Leaf(path);
  const std::size_t dot = leaf.rfind('.');
  return dot == std::string::npos || dot == 0 ? leaf : leaf.substr(0, dot);
}

// What one unpacked file holds, as the root stage reads it: from the staging folder, or from
// the archive itself.
class Content {
 public:
  virtual ~Content() = default;
  // Every file, '/'-separated below the top.
  virtual const std::vector<std::string>& Files() const = 0;
  // A small file's bytes; empty when it is missing.
  virtual std::string Read(const std::string& path) = 0;
  virtual std::optional<PackManifest> Manifest(const std::string& root, std::string& error) = 0;
  // An archive among Files(), opened as content of its own.
  virtual std::unique_ptr<Content> Open(const std::string& path) = 0;
  // Where a root's folder is (empty when nothing was unpacked).
  virtual fs::path FolderOf(const std::string& root) const = 0;
};

std::string ManifestPath(const std::string& root) { return root.empty() ? "manifest.json" : root + "/manifest.json"; }

std::vector<std::string> FilesBelow(const fs::path& top) {
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(top, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError) && !it->is_symlink(typeError))
      files.push_back(it->path().lexically_relative(top).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class StagedContent : public Content {
 public:
  StagedContent(fs::path top, Staging& staging, ExtractBudget& budget)
      : top_(std::move(top)), files_(FilesBelow(top_)), staging_(staging), budget_(budget) {}
  const std::vector<std::string>& Files() const override { return files_; }
  std::string Read(const std::string& path) override { return ReadSmallFile(top_ / path); }
  std::optional<PackManifest> Manifest(const std::string& root, std::string& error) override {
    return PackManifest::Load(top_ / ManifestPath(root), error);
  }
  std::unique_ptr<Content> Open(const std::string& path) override {
    const fs::path p = top_ / path;
    UniqueFd fd(::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) CannotWrite("a temporary file", errno);
    UniqueFd dir;
    fs::path folder = staging_.NewFolder(dir);
    ExtractZip(fd.Get(), dir.Get(), budget_);
    ::unlink(p.c_str());  // only the unpacked copy is needed from here on
    return std::make_unique<StagedContent>(folder, staging_, budget_);
  }
  fs::path FolderOf(const std::string& root) const override { return root.empty() ? top_ : top_ / root; }

 private:
  fs::path top_;
  std::vector<std::string> files_;
  Staging& staging_;
  ExtractBudget& budget_;
};

// Only what names the roots is read: manifests, world names, the English texts, and the
// archives that may hold more roots.
bool Wanted(std::string_view path) {
  const std::string leaf = Leaf(std::string(path));
  if (leaf == "manifest.json" || leaf == "levelname.txt" || path.ends_with("texts/en_US.lang")) return true;
  const std::string ext = Extension(fs::path(leaf));
  return ext == ".zip" || TypeOf(ext).has_value();
}

class PeekedContent : public Content {
 public:
  PeekedContent(int fd, ExtractBudget& budget) : peek_(PeekZip(fd, Wanted, budget)), budget_(budget) {}
  const std::vector<std::string>& Files() const override { return peek_.files; }
  std::string Read(const std::string& path) override {
    auto it = peek_.content.find(path);
    return it == peek_.content.end() ? std::string() : it->second;
  }
  std::optional<PackManifest> Manifest(const std::string& root, std::string& error) override {
    return PackManifest::Parse(Read(ManifestPath(root)), error);
  }
  std::unique_ptr<Content> Open(const std::string& path) override {
    // Read through the same code as a file, from memory.
    UniqueFd fd(::memfd_create("quillfen-peek", MFD_CLOEXEC));
    if (fd.Get() < 0) throw ImportFailure("The file could not be read: no memory file");
    const std::string& bytes = peek_.content.at(path);
    for (std::size_t done = 0; done < bytes.size();) {
      ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw ImportFailure("The file could not be read: no memory file");
      done += static_cast<std::size_t>(n);
    }
    return std::make_unique<PeekedContent>(fd.Get(), budget_);
  }
  fs::path FolderOf(const std::string&) const override { return {}; }

 private:
  ZipPeek peek_;
  ExtractBudget& budget_;
};

std::string InFolder(const std::string& message, const std::string& root) {
  return root.empty() ? message : message + " (in \"" + root + "\")";
}

StagedItem Single(Content& c, const PackRootPart& part, FileType type, const std::string& stem) {
  StagedItem item;
  item.where = part.path;
  item.stem = part.path.empty() ? stem : Leaf(part.path);
  item.folder = c.FolderOf(part.path);
  const std::string prefix = part.path.empty() ? "" : part.path + "/";
  if (part.type == PackRootPart::Type::World) {
    std::string error;
    std::optional<PackManifest> manifest = part.hasManifest ? c.Manifest(part.path, error) : std::nullopt;
    if (manifest && manifest->kind == PackKind::WorldTemplate) {
      item.kind = PackKind::WorldTemplate;
      item.name = PackDisplayNameWith(manifest->name, c.Read(prefix + "texts/en_US.lang"));
      if (item.name.empty()) item.name = item.stem;
      item.manifest = std::move(manifest);
      return item;
    }
    if (type == FileType::Template) {
      if (!part.hasManifest)
        throw ImportFailure(InFolder("The file is not a valid world template: manifest.json is missing", part.path));
      if (!manifest) throw ImportFailure(InFolder("The file is not a valid world template: " + error, part.path));
      throw ImportFailure(InFolder("The file is not a valid world template: its manifest describes a " +
                                       std::string(KindWords(manifest->kind)),
                                   part.path));
    }
    // A world's own manifest.json (some exports carry one) is part of the world.
    item.kind = PackKind::World;
    item.name = WorldDisplayName(c.Read(prefix + "levelname.txt"));
    if (item.name.empty()) item.name = item.stem;
    return item;
  }
  std::string error;
  item.manifest = c.Manifest(part.path, error);
  if (!item.manifest) throw ImportFailure(InFolder("The file is not a valid add-on: " + error, part.path));
  item.kind = item.manifest->kind;
  item.name = PackDisplayNameWith(item.manifest->name, c.Read(prefix + "texts/en_US.lang"));
  if (item.name.empty()) item.name = item.stem;
  if (item.kind == PackKind::WorldTemplate)
    throw ImportFailure(InFolder("The file is not a valid world template: level.dat is missing", part.path));
  if (type == FileType::Template)
    throw ImportFailure(InFolder("The file is not a valid world template: its manifest describes a " +
                                     std::string(KindWords(item.kind)),
                                 part.path));
  return item;
}

// The roots of one unpacked file. Archives are opened only at the top: what an archive inside
// holds is that pack's own business.
void Collect(Content& c, FileType type, const std::string& stem, bool top, std::vector<StagedItem>& items) {
  const PackRootScan scan = FindPackRoots(c.Files());
  const std::size_t before = items.size();
  std::string unopened;  // an archive left closed below the top, named if nothing else is found
  for (const PackRootPart& part : scan.parts) {
    if (part.type != PackRootPart::Type::Archive) {
      items.push_back(Single(c, part, type, stem));
      continue;
    }
    if (!top) {
      if (unopened.empty()) unopened = part.path;
      continue;
    }
    const std::string ext = Extension(fs::path(part.path));
    const std::string shown = part.path;
    if (TypeOf(ext) == FileType::Addon)
      throw ImportFailure("The add-on holds another add-on (\"" + shown + "\"); add-ons inside add-ons are not supported");
    const FileType inner = ext == ".zip" ? FileType::Pack : *TypeOf(ext);
    try {
      std::unique_ptr<Content> opened = c.Open(part.path);
      // A .zip is any archive: one without a pack (screenshots, sources) belongs to no root.
      if (ext == ".zip" && FindPackRoots(opened->Files()).parts.empty()) continue;
      Collect(*opened, inner, Stem(part.path), false, items);
    } catch (const ImportFailure& f) {
      throw ImportFailure(std::string(f.what()) + " (in \"" + shown + "\")");
    }
  }
  const bool found = items.size() > before;
  if (type == FileType::World && std::none_of(items.begin() + static_cast<long>(before), items.end(),
                                              [](const StagedItem& i) { return i.kind == PackKind::World; }))
    throw ImportFailure("The file is not a valid world: level.dat is missing");
  if (found) return;
  if (!unopened.empty())
    throw ImportFailure("The file is not a valid add-on: it holds only archives (\"" + unopened +
                        "\"), which are not opened at that depth; import the archive itself");
  if (type == FileType::Template) throw ImportFailure("The file is not a valid world template: manifest.json is missing");
  if (type == FileType::Pack) throw ImportFailure("The file is not a valid add-on: manifest.json is missing");
  throw ImportFailure("The file is not a valid add-on: it holds no packs");
}

}  // namespace

std::vector<StagedItem> Unpacker::Unpack(int fileFd, FileType type) {
  UniqueFd dir;
  fs::path folder = staging_.NewFolder(dir);
  ExtractZip(fileFd, dir.Get(), budget_);
  StagedContent content(folder, staging_, budget_);
  std::vector<StagedItem> items;
  Collect(content, type, fileStem_, true, items);
  return items;
}

std::vector<StagedItem> Unpacker::UnpackFolder(int folderFd) {
  UniqueFd dir;
  fs::path folder = staging_.NewFolder(dir);
  CopyFolder(folderFd, dir.Get(), budget_);
  StagedContent content(folder, staging_, budget_);
  std::vector<StagedItem> items;
  Collect(content, FileType::Addon, fileStem_, true, items);
  return items;
}

std::vector<StagedItem> PeekItems(int fileFd, FileType type, const std::string& fileStem, ExtractBudget& budget) {
  PeekedContent content(fileFd, budget);
  std::vector<StagedItem> items;
  Collect(content, type, fileStem, true, items);
  return items;
}

}  // namespace Engine::Importer
