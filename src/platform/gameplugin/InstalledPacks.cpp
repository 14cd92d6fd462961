#include "platform/gameplugin/InstalledPacks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <system_error>
#include <atomic>
#include <thread>
#include <unordered_map>

#include "platform/fs/AtomicFile.h"
#include "platform/gameplugin/PackNames.h"
#include "platform/gameplugin/UniqueFd.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

// [index file] ----------------------------------------------------------------------------------
//
// One line a pack folder, fields separated by tabs, with backslash, tab, newline, carriage
// return and '|' (the separator inside a field) escaped:
//   kind-folder  folder  manifest-stamp  language-stamp  damage  format  raw-name  uuid  version
//   min-engine  kind  dependencies(|)  script-modules(name|version|...)  description  shown-name
// The first line names the format and the game folder; the last says how many lines came
// before it, so a file cut short is not taken. Lines of packs that did not change are written
// back as they were read.

constexpr std::string_view kIndexMagic = "quillfen-pack-index 1";
constexpr std::size_t kFields = 15;

// What a file was when it was read: a changed, replaced or touched file gets another stamp.
// "-" when there is no such file.
class FileStamp {
 public:
  FileStamp() = default;
  FileStamp(int dirFd, const std::string& relative) {
    struct stat st {};
    if (::fstatat(dirFd, relative.c_str(), &st, 0) != 0) {
      text_[0] = '-';
      size_ = 1;
      return;
    }
    const std::uint64_t parts[] = {st.st_dev,
                                   st.st_ino,
                                   static_cast<std::uint64_t>(st.st_size),
                                   static_cast<std::uint64_t>(st.st_mtim.tv_sec),
                                   static_cast<std::uint64_t>(st.st_mtim.tv_nsec),
                                   static_cast<std::uint64_t>(st.st_ctim.tv_sec),
                                   static_cast<std::uint64_t>(st.st_ctim.tv_nsec)};
    for (std::uint64_t part : parts) {
      if (size_ > 0) text_[size_++] = ':';
      auto [end, ec] = std::to_chars(text_ + size_, text_ + sizeof text_, part, 16);
      size_ = static_cast<std::size_t>(end - text_);
    }
  }
  std::string_view Text() const { return {text_, size_}; }

 private:
  char text_[7 * 17] = {};
  std::size_t size_ = 0;
};

void Escape(std::string& out, std::string_view text) {
  if (text.find_first_of("\\\t\n\r|") == std::string_view::npos) {
    out += text;
    return;
  }
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '|': out += "\\p"; break;
      default: out += c;
    }
  }
}

std::string Unescape(std::string_view text) {
  if (text.find('\\') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[++i]) {
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 'p': out += '|'; break;
      default: out += text[i];
    }
  }
  return out;
}

// The fields of a line; false unless it has exactly `n`.
template <std::size_t n>
bool SplitFields(std::string_view line, std::string_view (&f)[n], char separator = '\t') {
  std::size_t start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t end = line.find(separator, start);
    if ((end == std::string_view::npos) != (i + 1 == n)) return false;
    f[i] = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end + 1;
  }
  return true;
}

template <typename Each>
void ForEachPart(std::string_view text, Each&& each) {
  if (text.empty()) return;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('|', start);
    each(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

bool NeedsLanguageFile(const std::string& rawName) {
  return !rawName.empty() && rawName.find('.') != std::string::npos && rawName.find_first_of(" \t") == std::string::npos;
}

constexpr const char* kLanguageFile = "texts/en_US.lang";

// A pack read from its folder, with what the index keeps of it.
struct IndexRecord {
  std::string manifestStamp, languageStamp;
  InstalledPack pack;
};

// Rebuilds a pack from its line; false when the line does not hold one (a newer or damaged
// index), and the pack is then read again.
bool ParseLine(const std::string_view (&f)[kFields], InstalledPack& pack) {
  pack.folderName = Unescape(f[1]);
  pack.damage = Unescape(f[4]);
  pack.shownName = Unescape(f[14]);
  if (!pack.damage.empty()) return true;
  PackManifest& m = pack.manifest;
  auto [p, ec] = std::from_chars(f[5].data(), f[5].data() + f[5].size(), m.formatVersion);
  if (ec != std::errc()) return false;
  m.name = Unescape(f[6]);
  m.uuid = Unescape(f[7]);
  auto v = PackVersion::Parse(f[8]);
  if (!v) return false;
  m.version = std::move(*v);
  if (!f[9].empty() && !(m.minEngineVersion = PackVersion::Parse(f[9]))) return false;
  int kind = -1;
  std::from_chars(f[10].data(), f[10].data() + f[10].size(), kind);
  if (kind < 0 || kind > static_cast<int>(PackKind::World)) return false;
  m.kind = static_cast<PackKind>(kind);
  ForEachPart(f[11], [&](std::string_view d) { m.dependencies.emplace_back(d); });
  std::vector<std::string> modules;
  ForEachPart(f[12], [&](std::string_view part) { modules.push_back(Unescape(part)); });
  if (modules.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < modules.size(); i += 2)
    m.scriptModules.push_back({std::move(modules[i]), std::move(modules[i + 1])});
  m.description = Unescape(f[13]);
  return true;
}

void AppendLine(std::string& text, std::string_view key, const IndexRecord& r) {
  const PackManifest& m = r.pack.manifest;
  auto field = [&](std::string_view value) {
    Escape(text, value);
    text += '\t';
  };
  text += key;  // "kind-folder\tfolder", escaped when it was made
  text += '\t';
  field(r.manifestStamp);
  field(r.languageStamp);
  field(r.pack.damage);
  if (r.pack.damage.empty()) {
    field(std::to_string(m.formatVersion));
    field(m.name);
    field(m.uuid);
    field(m.version.ToString());
    field(m.minEngineVersion ? m.minEngineVersion->ToString() : "");
    field(std::to_string(static_cast<int>(m.kind)));
    std::string deps;
    for (const std::string& d : m.dependencies) (deps.empty() ? deps : deps += '|') += d;
    field(deps);
    std::string modules;
    for (const ScriptModuleDependency& s : m.scriptModules) {
      if (!modules.empty()) modules += '|';
      Escape(modules, s.name);
      modules += '|';
      Escape(modules, s.version);
    }
    text += modules;  // escaped already
    text += '\t';
    field(m.description);
  } else {
    text.append(kFields - 6, '\t');
  }
  Escape(text, r.pack.shownName);
  text += '\n';
}

class PackIndex {
 public:
  PackIndex(fs::path file, const fs::path& gameDir) : file_(std::move(file)), gameDir_(gameDir.string()) {
    if (!file_.empty()) Load();
  }

  // The pack of kindFolder/folder as the index has it, if its stamps still match.
  bool Take(std::string_view key, std::string_view manifestStamp, int kindDirFd, InstalledPack& pack) {
    auto it = byKey_.find(key);
    if (it == byKey_.end()) return false;
    Line& line = lines_[it->second];
    std::string_view f[kFields];
    if (line.used || !SplitFields(line.text, f) || f[2] != manifestStamp) return false;
    if (!ParseLine(f, pack)) return false;
    if (pack.damage.empty() && NeedsLanguageFile(pack.manifest.name) &&
        FileStamp(kindDirFd, pack.folderName + "/" + kLanguageFile).Text() != f[3])
      return false;
    line.used = true;
    used_.push_back(it->second);
    return true;
  }

  void Put(std::string_view key, const IndexRecord& record) { AppendLine(fresh_, key, record); ++freshLines_; }

  // The kind folder `keyPrefix` ("behavior_packs\t") is being listed: its lines that are not
  // found again are dropped on Save, those of folders not listed are kept.
  void Listing(const std::string& keyPrefix) { listed_.push_back(keyPrefix); }

  // Writes the index when anything differs from what was read: a pack read again, or one gone.
  void Save() {
    if (file_.empty()) return;
    std::vector<std::size_t> kept;
    std::size_t dropped = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i].used) continue;
      const std::string_view text = lines_[i].text;
      const bool listed =
          std::any_of(listed_.begin(), listed_.end(), [&](const std::string& p) { return text.starts_with(p); });
      if (listed) ++dropped;
      else kept.push_back(i);
    }
    if (freshLines_ == 0 && dropped == 0) return;
    std::string text;
    text.reserve(buffer_.size() + fresh_.size() + 64);
    text += kIndexMagic;
    text += '\t';
    Escape(text, gameDir_);
    text += '\n';
    std::size_t count = freshLines_;
    for (const auto* group : {&kept, &used_})
      for (std::size_t i : *group) {
        text += lines_[i].text;
        text += '\n';
        ++count;
      }
    text += fresh_;
    text += "end\t" + std::to_string(count) + "\n";
    // A cache: no fsync. A file cut short by a crash fails its check and is rebuilt.
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    // A name of its own: two listings in one process (a screen's worker and a removal) may save at once.
    std::string temp = file_.string() + ".tmpXXXXXX";
    UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.Get() < 0) return;
    ::fchmod(fd.Get(), 0644);
    bool ok = true;
    for (std::size_t done = 0; ok && done < text.size();) {
      ssize_t n = ::write(fd.Get(), text.data() + done, text.size() - done);
      if (n > 0) done += static_cast<std::size_t>(n);
      else ok = n < 0 && errno == EINTR;
    }
    if (!ok || ::rename(temp.c_str(), file_.c_str()) != 0) ::unlink(temp.c_str());
  }

 private:
  struct Line {
    std::string_view text;  // into buffer_, without its newline
    bool used = false;
  };

  void Load() {
    Fs::ReadResult read = Fs::ReadRegularFile(file_.string(), 1u << 30);
    if (read.status != Fs::ReadStatus::Ok) return;
    buffer_ = std::move(read.bytes);
    const std::string_view all = buffer_;
    const std::size_t firstEnd = all.find('\n');
    if (firstEnd == std::string_view::npos) return;
    std::string expected(kIndexMagic);
    expected += '\t';
    Escape(expected, gameDir_);
    if (all.substr(0, firstEnd) != expected) return;
    std::vector<Line> lines;
    lines.reserve(static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')));
    for (std::size_t pos = firstEnd + 1; pos < all.size();) {
      const std::size_t end = all.find('\n', pos);
      if (end == std::string_view::npos) return;  // cut short
      const std::string_view line = all.substr(pos, end - pos);
      pos = end + 1;
      if (!line.starts_with("end\t")) {
        lines.push_back({line});
        continue;
      }
      std::size_t count = 0;
      const std::string_view n = line.substr(4);
      auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), count);
      if (ec != std::errc() || p != n.data() + n.size() || count != lines.size() || pos != all.size()) return;
      lines_ = std::move(lines);
      byKey_.reserve(lines_.size());
      for (std::size_t i = 0; i < lines_.size(); ++i) {
        // The key is the first two fields: "kind-folder\tfolder".
        const std::string_view text = lines_[i].text;
        const std::size_t first = text.find('\t');
        const std::size_t second = first == std::string_view::npos ? first : text.find('\t', first + 1);
        if (second != std::string_view::npos) byKey_.emplace(text.substr(0, second), i);
      }
      return;
    }
  }

  fs::path file_;
  std::string gameDir_;
  std::string buffer_;
  std::vector<Line> lines_;
  std::unordered_map<std::string_view, std::size_t> byKey_;
  std::vector<std::size_t> used_;
  std::vector<std::string> listed_;
  std::string fresh_;
  std::size_t freshLines_ = 0;
};

// [listing] -------------------------------------------------------------------------------------

bool IsFolder(int dirFd, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat st {};
  return ::fstatat(dirFd, entry.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// The stamp of each folder's manifest.json, taken by a few threads chunk by chunk while the
// caller goes through those already stamped. A stat is most of the cost of a listing from the
// index, and the kernel's path lookups run side by side.
class ManifestStamps {
 public:
  ManifestStamps(int dirFd, const std::vector<std::string>& folders)
      : dirFd_(dirFd), folders_(folders), stamps_(folders.size()),
        chunks_((folders.size() + kChunk - 1) / kChunk), done_(chunks_) {
    const std::size_t threads = std::min<std::size_t>(
        {7, std::max(1u, std::thread::hardware_concurrency()) - 1, folders.size() / (4 * kChunk)});
    try {
      for (std::size_t t = 0; t < threads; ++t) pool_.emplace_back([this] { while (StampNext()) {} });
    } catch (const std::system_error&) {
      // Fewer threads, or none: the caller stamps what they leave.
    }
  }
  ~ManifestStamps() {
    next_.store(chunks_);
    for (std::thread& t : pool_) t.join();
  }
  ManifestStamps(const ManifestStamps&) = delete;
  ManifestStamps& operator=(const ManifestStamps&) = delete;

  // The stamp of folder i, taking chunks itself while that one is not done.
  std::string_view operator[](std::size_t i) {
    const std::size_t chunk = i / kChunk;
    while (!done_[chunk].load(std::memory_order_acquire))
      if (!StampNext()) std::this_thread::yield();
    return stamps_[i].Text();
  }

 private:
  static constexpr std::size_t kChunk = 256;

  bool StampNext() {
    const std::size_t chunk = next_.fetch_add(1);
    if (chunk >= chunks_) return false;
    const std::size_t end = std::min(folders_.size(), (chunk + 1) * kChunk);
    for (std::size_t i = chunk * kChunk; i < end; ++i) stamps_[i] = FileStamp(dirFd_, folders_[i] + "/manifest.json");
    done_[chunk].store(true, std::memory_order_release);
    return true;
  }

  int dirFd_;
  const std::vector<std::string>& folders_;
  std::vector<FileStamp> stamps_;
  std::size_t chunks_;
  std::vector<std::atomic<bool>> done_;
  std::atomic<std::size_t> next_{0};
  std::vector<std::thread> pool_;  // last: its threads stop before what they use goes
};

void ListFolder(const fs::path& gameDir, PackKind kind, std::string_view kindFolder, bool development,
                bool withDamaged, PackIndex& index, const std::function<void(InstalledPack&)>& each) {
  const fs::path dir = gameDir / kindFolder;
  UniqueFd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.Get() < 0) return;
  DIR* stream = ::fdopendir(::dup(dirFd.Get()));
  if (!stream) return;
  std::vector<std::string> folders;
  while (const dirent* entry = ::readdir(stream)) {
    if (entry->d_name[0] == '.' || !IsFolder(dirFd.Get(), *entry)) continue;
    folders.emplace_back(entry->d_name);
  }
  ::closedir(stream);
  std::sort(folders.begin(), folders.end());

  std::string keyPrefix;
  Escape(keyPrefix, kindFolder);
  keyPrefix += '\t';
  index.Listing(keyPrefix);
  ManifestStamps stamps(dirFd.Get(), folders);
  std::string key;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    const std::string& folder = folders[i];
    key.assign(keyPrefix);
    Escape(key, folder);
    const std::string_view manifestStamp = stamps[i];
    InstalledPack cached;
    if (index.Take(key, manifestStamp, dirFd.Get(), cached)) {
      if (!cached.damage.empty() && !withDamaged) continue;
      cached.kind = kind;
      cached.path = dir / folder;
      cached.development = development;
      each(cached);
      continue;
    }
    IndexRecord record;
    record.manifestStamp = std::string(manifestStamp);
    InstalledPack& pack = record.pack;
    pack.kind = kind;
    pack.folderName = folder;
    pack.path = dir / folder;
    pack.development = development;
    std::string error;
    if (auto manifest = PackManifest::Load(pack.path / "manifest.json", error)) {
      pack.manifest = std::move(*manifest);
      if (NeedsLanguageFile(pack.manifest.name)) record.languageStamp = std::string(FileStamp(dirFd.Get(), folder + "/" + kLanguageFile).Text());
      pack.shownName = PackDisplayName(pack.path, pack.manifest.name);
      if (pack.shownName.empty()) pack.shownName = folder;
    } else {
      pack.damage = error.empty() ? "manifest.json cannot be read" : error;
      pack.shownName = folder;
    }
    index.Put(key, record);
    if (pack.damage.empty() || withDamaged) each(pack);
  }
}

}  // namespace

std::string_view DevelopmentFolder(PackKind kind) {
  switch (kind) {
    case PackKind::Behavior: return "development_behavior_packs";
    case PackKind::Resource: return "development_resource_packs";
    default: return {};
  }
}

void ForEachInstalledPack(const fs::path& gameDir, const std::vector<PackKind>& kinds, const PackListing& how,
                          const std::function<void(InstalledPack&)>& each) {
  PackIndex index(how.indexFile, gameDir);
  for (PackKind kind : kinds) {
    if (kind == PackKind::World) continue;
    ListFolder(gameDir, kind, KindFolder(kind), false, how.damaged, index, each);
    if (how.development && !DevelopmentFolder(kind).empty())
      ListFolder(gameDir, kind, DevelopmentFolder(kind), true, how.damaged, index, each);
  }
  index.Save();
}

std::vector<InstalledPack> ListInstalledPacks(const fs::path& gameDir, const std::vector<PackKind>& kinds,
                                              const PackListing& how) {
  std::vector<InstalledPack> packs;
  ForEachInstalledPack(gameDir, kinds, how, [&](InstalledPack& pack) { packs.push_back(std::move(pack)); });
  return packs;
}

std::vector<InstalledPack> ListInstalledPacks(const fs::path& gameDir, PackKind kind, const PackListing& how) {
  return ListInstalledPacks(gameDir, std::vector<PackKind>{kind}, how);
}

}  // namespace Engine
