#include "platform/gameplugin/InstalledPacks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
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
// before it, so a file cut short is not taken.

constexpr std::string_view kIndexMagic = "quillfen-pack-index 1";

// What a file was when it was read: a changed, replaced or touched file gets another stamp.
std::string Stamp(int dirFd, const std::string& relative) {
  struct stat st {};
  if (::fstatat(dirFd, relative.c_str(), &st, 0) != 0) return "-";
  char text[160];
  std::snprintf(text, sizeof text, "%llx:%llx:%llx:%llx.%lx:%llx.%lx", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino), static_cast<unsigned long long>(st.st_size),
                static_cast<unsigned long long>(st.st_mtim.tv_sec), static_cast<long>(st.st_mtim.tv_nsec),
                static_cast<unsigned long long>(st.st_ctim.tv_sec), static_cast<long>(st.st_ctim.tv_nsec));
  return text;
}

void Escape(std::string& out, std::string_view text) {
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

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool NeedsLanguageFile(const std::string& rawName) {
  return !rawName.empty() && rawName.find('.') != std::string::npos && rawName.find_first_of(" \t") == std::string::npos;
}

constexpr const char* kLanguageFile = "texts/en_US.lang";

struct IndexRecord {
  std::string manifestStamp, languageStamp;
  InstalledPack pack;
};

class PackIndex {
 public:
  PackIndex(fs::path file, const fs::path& gameDir) : file_(std::move(file)), gameDir_(gameDir.string()) {
    if (!file_.empty()) Load();
  }

  // The cached pack of kindFolder/folder, if both stamps still match.
  const InstalledPack* Find(const std::string& key, const std::string& manifestStamp, int kindDirFd) {
    auto it = records_.find(key);
    if (it == records_.end() || it->second.manifestStamp != manifestStamp) return nullptr;
    const IndexRecord& r = it->second;
    if (r.pack.damage.empty() && NeedsLanguageFile(r.pack.manifest.name) &&
        Stamp(kindDirFd, r.pack.folderName + "/" + kLanguageFile) != r.languageStamp)
      return nullptr;
    used_.push_back(key);
    return &r.pack;
  }

  void Put(const std::string& key, IndexRecord record) {
    fresh_.emplace_back(key, std::move(record));
  }

  // The kind folder `keyPrefix` ("behavior_packs\t") is being listed: its records that are
  // not found again are dropped on Save, those of folders not listed are kept.
  void Listing(const std::string& keyPrefix) { listed_.push_back(keyPrefix); }

  // Writes the index when anything differs from what was read: a pack read again, or one gone.
  void Save() {
    if (file_.empty()) return;
    std::vector<const std::string*> kept;
    std::size_t dropped = 0;
    for (const auto& entry : records_) {
      const std::string& key = entry.first;
      const bool listed = std::any_of(listed_.begin(), listed_.end(), [&](const std::string& p) { return key.starts_with(p); });
      if (!listed) kept.push_back(&key);
      else dropped++;
    }
    dropped -= std::min(dropped, used_.size());
    if (fresh_.empty() && dropped == 0) return;
    for (const std::string& key : used_) kept.push_back(&key);
    std::string text;
    text.reserve(256 * (kept.size() + fresh_.size()) + 64);
    text += kIndexMagic;
    text += '\t';
    Escape(text, gameDir_);
    text += '\n';
    std::size_t lines = 0;
    for (const std::string* key : kept) lines += Write(text, *key, records_.at(*key));
    for (const auto& [key, record] : fresh_) lines += Write(text, key, record);
    text += "end\t" + std::to_string(lines) + "\n";
    // A cache: no fsync. A file cut short by a crash fails its check and is rebuilt.
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    const std::string temp = file_.string() + ".tmp" + std::to_string(::getpid());
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.Get() < 0) return;
    bool ok = true;
    for (std::size_t done = 0; ok && done < text.size();) {
      ssize_t n = ::write(fd.Get(), text.data() + done, text.size() - done);
      if (n > 0) done += static_cast<std::size_t>(n);
      else ok = n < 0 && errno == EINTR;
    }
    if (!ok || ::rename(temp.c_str(), file_.c_str()) != 0) ::unlink(temp.c_str());
  }

 private:
  static std::size_t Write(std::string& text, const std::string& key, const IndexRecord& r) {
    const PackManifest& m = r.pack.manifest;
    auto field = [&](std::string_view value) {
      Escape(text, value);
      text += '\t';
    };
    text.append(key);  // "kind-folder\tfolder", escaped when it was made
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
      for (int i = 0; i < 9; ++i) text += '\t';
    }
    Escape(text, r.pack.shownName);
    text += '\n';
    return 1;
  }

  void Load() {
    Fs::ReadResult read = Fs::ReadRegularFile(file_.string(), 1u << 30);
    if (read.status != Fs::ReadStatus::Ok) return;
    std::string_view all = read.bytes;
    std::size_t firstEnd = all.find('\n');
    if (firstEnd == std::string_view::npos) return;
    std::string expected(kIndexMagic);
    expected += '\t';
    Escape(expected, gameDir_);
    if (all.substr(0, firstEnd) != expected) return;
    std::unordered_map<std::string, IndexRecord> records;
    std::size_t pos = firstEnd + 1, lines = 0;
    while (pos < all.size()) {
      std::size_t end = all.find('\n', pos);
      if (end == std::string_view::npos) return;  // cut short
      std::string_view line = all.substr(pos, end - pos);
      pos = end + 1;
      if (line.starts_with("end\t")) {
        std::size_t count = 0;
        std::string_view n = line.substr(4);
        auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), count);
        if (ec != std::errc() || p != n.data() + n.size() || count != lines || pos != all.size()) return;
        records_ = std::move(records);
        records_.reserve(records_.size() + 16);
        return;
      }
      ++lines;
      std::vector<std::string_view> f = Split(line, '\t');
      if (f.size() != 16) return;
      IndexRecord r;
      std::string key = std::string(f[0]) + '\t' + std::string(f[1]);
      r.pack.folderName = Unescape(f[1]);
      r.manifestStamp = Unescape(f[2]);
      r.languageStamp = Unescape(f[3]);
      r.pack.damage = Unescape(f[4]);
      r.pack.shownName = Unescape(f[15]);
      if (r.pack.damage.empty()) {
        PackManifest& m = r.pack.manifest;
        m.formatVersion = std::atoi(std::string(f[5]).c_str());
        m.name = Unescape(f[6]);
        m.uuid = Unescape(f[7]);
        auto v = PackVersion::Parse(Unescape(f[8]));
        if (!v) continue;  // read that pack again
        m.version = *v;
        if (!f[9].empty()) {
          m.minEngineVersion = PackVersion::Parse(Unescape(f[9]));
          if (!m.minEngineVersion) continue;
        }
        int kind = std::atoi(std::string(f[10]).c_str());
        if (kind < 0 || kind > static_cast<int>(PackKind::World)) continue;
        m.kind = static_cast<PackKind>(kind);
        if (!f[11].empty())
          for (std::string_view d : Split(f[11], '|')) m.dependencies.emplace_back(d);
        if (!f[12].empty()) {
          std::vector<std::string_view> parts = Split(f[12], '|');
          if (parts.size() % 2 != 0) continue;
          for (std::size_t i = 0; i < parts.size(); i += 2)
            m.scriptModules.push_back({Unescape(parts[i]), Unescape(parts[i + 1])});
        }
        m.description = Unescape(f[13]);
      }
      records.emplace(std::move(key), std::move(r));
    }
  }

  fs::path file_;
  std::string gameDir_;
  std::unordered_map<std::string, IndexRecord> records_;
  std::vector<std::string> used_, listed_;
  std::vector<std::pair<std::string, IndexRecord>> fresh_;
};

// [listing] -------------------------------------------------------------------------------------

bool IsFolder(int dirFd, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat st {};
  return ::fstatat(dirFd, entry.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

void ListFolder(const fs::path& gameDir, PackKind kind, std::string_view kindFolder, bool development,
                bool withDamaged, PackIndex& index, std::vector<InstalledPack>& out) {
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
  for (std::string& folder : folders) {
    std::string key = keyPrefix;
    Escape(key, folder);
    const std::string manifestStamp = Stamp(dirFd.Get(), folder + "/manifest.json");
    if (const InstalledPack* cached = index.Find(key, manifestStamp, dirFd.Get())) {
      if (!cached->damage.empty() && !withDamaged) continue;
      InstalledPack pack = *cached;
      pack.kind = kind;
      pack.path = dir / folder;
      pack.development = development;
      out.push_back(std::move(pack));
      continue;
    }
    IndexRecord record;
    record.manifestStamp = manifestStamp;
    InstalledPack& pack = record.pack;
    pack.kind = kind;
    pack.folderName = folder;
    pack.path = dir / folder;
    pack.development = development;
    std::string error;
    if (auto manifest = PackManifest::Load(pack.path / "manifest.json", error)) {
      pack.manifest = std::move(*manifest);
      if (NeedsLanguageFile(pack.manifest.name)) record.languageStamp = Stamp(dirFd.Get(), folder + "/" + kLanguageFile);
      pack.shownName = PackDisplayName(pack.path, pack.manifest.name);
      if (pack.shownName.empty()) pack.shownName = folder;
    } else {
      pack.damage = error.empty() ? "manifest.json cannot be read" : error;
      pack.shownName = folder;
    }
    if (pack.damage.empty() || withDamaged) out.push_back(pack);
    index.Put(key, std::move(record));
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

std::vector<InstalledPack> ListInstalledPacks(const fs::path& gameDir, const std::vector<PackKind>& kinds,
                                              const PackListing& how) {
  PackIndex index(how.indexFile, gameDir);
  std::vector<InstalledPack> packs;
  for (PackKind kind : kinds) {
    if (kind == PackKind::World) continue;
    ListFolder(gameDir, kind, KindFolder(kind), false, how.damaged, index, packs);
    if (how.development && !DevelopmentFolder(kind).empty())
      ListFolder(gameDir, kind, DevelopmentFolder(kind), true, how.damaged, index, packs);
  }
  index.Save();
  return packs;
}

std::vector<InstalledPack> ListInstalledPacks(const fs::path& gameDir, PackKind kind, const PackListing& how) {
  return ListInstalledPacks(gameDir, std::vector<PackKind>{kind}, how);
}

}  // namespace Engine
