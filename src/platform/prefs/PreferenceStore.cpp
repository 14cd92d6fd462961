#include "platform/prefs/PreferenceStore.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/host/Log.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kFormat = 1;

std::string ErrnoText(int error) { return std::strerror(error); }

// Strict UTF-8 as the JSON reader accepts it: no overlong forms, no surrogates, at most U+10FFFF.
bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    int extra;
    char32_t cp;
    if (c < 0x80) { ++i; continue; }
    if (c >= 0xC2 && c <= 0xDF) { extra = 1; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { extra = 2; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { extra = 3; cp = c & 0x07; }
    else return false;
    if (i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string EncodeBase64(std::string_view in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    std::uint32_t v = (std::uint8_t(in[i]) << 16) | (std::uint8_t(in[i + 1]) << 8) | std::uint8_t(in[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += kBase64[(v >> shift) & 63];
  }
  if (i < in.size()) {
    std::uint32_t v = std::uint8_t(in[i]) << 16;
    if (i + 1 < in.size()) v |= std::uint8_t(in[i + 1]) << 8;
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < in.size() ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool DecodeBase64(std::string_view in, std::string& out) {
  if (in.size() % 4 != 0) return false;
  out.clear();
  std::uint32_t v = 0;
  int bits = 0;
  std::size_t padding = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '=') {
      if (i + 2 < in.size()) return false;
      ++padding;
      continue;
    }
    if (padding) return false;
    const char* p = std::strchr(kBase64, c);
    if (c == '\0' || !p) return false;
    v = (v << 6) | std::uint32_t(p - kBase64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((v >> bits) & 0xFF);
    }
  }
  return true;
}

// Reads a value of the file's "values" object; false when it has the wrong shape.
bool ReadValue(const json& node, PreferenceStore::Value& value) {
  if (!node.is_object() || node.size() != 1) return false;
  const std::string& kind = node.begin().key();
  const json& content = node.begin().value();
  if (kind == "int" && content.is_number_integer()) {
    if (content.is_number_unsigned() && content.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
      return false;
    auto n = content.get<std::int64_t>();
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) return false;
    value = static_cast<std::int32_t>(n);
    return true;
  }
  if (kind == "string" && content.is_string()) {
    value = content.get<std::string>();
    return true;
  }
  if (kind == "base64" && content.is_string()) {
    std::string bytes;
    if (!DecodeBase64(content.get_ref<const std::string&>(), bytes)) return false;
    value = std::move(bytes);
    return true;
  }
  return false;
}

json WriteValue(const PreferenceStore::Value& value) {
  if (const auto* n = std::get_if<std::int32_t>(&value)) return {{"int", *n}};
  const auto& s = std::get<std::string>(value);
  if (IsValidUtf8(s)) return {{"string", s}};
  return {{"base64", EncodeBase64(s)}};
}

fs::path FolderOf(const std::string& path) {
  fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Moves `from` to `to` unless `to` exists. Returns 0, or an errno value (EEXIST when taken).
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int error = errno;
  if (error != EINVAL && error != ENOSYS) return error;
  // The file system cannot refuse to replace; check first (nothing else writes these names).
  std::error_code ec;
  if (fs::exists(to, ec)) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

PreferenceStore* shared = nullptr;

}  // namespace

PreferenceStore::PreferenceStore() = default;

PreferenceStore::PreferenceStore(std::string path) : path_(std::move(path)) { Load(); }

PreferenceStore::~PreferenceStore() {
  Save();
  if (shared == this) shared = nullptr;
}

void PreferenceStore::SetValue(const std::string& key, Value value) {
  if (!IsValidUtf8(key)) {
    Log::Error("Preference key is not valid UTF-8; the value was not stored");
    return;
  }
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (it->second == value) return;
    it->second = std::move(value);
  } else {
    values_.emplace(key, std::move(value));
  }
  dirty_ = true;
}

void PreferenceStore::SetString(const std::string& key, std::string value) { SetValue(key, std::move(value)); }

void PreferenceStore::SetInt(const std::string& key, std::int32_t value) { SetValue(key, value); }

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* s = std::get_if<std::string>(&it->second);
  return s ? *s : defaultValue;
}

std::int32_t PreferenceStore::GetInt(const std::string& key, std::int32_t defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* n = std::get_if<std::int32_t>(&it->second);
  return n ? *n : defaultValue;
}

bool PreferenceStore::HasKey(const std::string& key) const { return values_.contains(key); }

void PreferenceStore::DeleteKey(const std::string& key) {
  if (values_.erase(key)) dirty_ = true;
}

void PreferenceStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

std::vector<PreferenceStore::Entry> PreferenceStore::Entries() const {
  std::vector<Entry> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) out.push_back({key, value});
  return out;
}

bool PreferenceStore::Save() {
  if (!dirty_) return true;
  if (path_.empty()) {
    dirty_ = false;
    return true;
  }
  std::string failure;
  bool written = WriteFile(failure);
  if (written) {
    dirty_ = false;
    ++writeCount_;
  }
  if (!failure.empty()) {
    if (failure != lastFailure_) Log::Error(failure);
    lastFailure_ = std::move(failure);
    return false;
  }
  if (!lastFailure_.empty()) {
    Log::Info(fmt::format("Preferences saved to {} again", path_));
    lastFailure_.clear();
  }
  return true;
}

bool PreferenceStore::WriteFile(std::string& failure) const {
  json values = json::object();
  for (const auto& [key, value] : values_) values[key] = WriteValue(value);
  std::string text = json{{"format", kFormat}, {"values", std::move(values)}}.dump(2);
  text += '\n';

  const fs::path folder = FolderOf(path_);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    failure = fmt::format("Cannot save preferences: cannot create the folder {}: {}", folder.string(), ec.message());
    return false;
  }

  std::string temporary = path_ + ".tmpXXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    failure = fmt::format("Cannot save preferences: cannot create a file in {}: {}", folder.string(), ErrnoText(errno));
    return false;
  }
  auto fail = [&](const char* step, int error) {
    failure = fmt::format("Cannot save preferences to {}: {} failed: {}", path_, step, ErrnoText(error));
    ::unlink(temporary.c_str());
    return false;
  };
  if (!WriteAll(fd, text)) {
    int error = errno;
    ::close(fd);
    return fail("write", error);
  }
  if (::fsync(fd) != 0) {
    int error = errno;
    ::close(fd);
    return fail("fsync", error);
  }
  if (::close(fd) != 0) return fail("close", errno);
  if (::rename(temporary.c_str(), path_.c_str()) != 0) return fail("rename", errno);

  // The new file is in place; the folder's fsync makes the rename itself durable.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int error = 0;
  if (dir < 0) {
    error = errno;
  } else {
    if (::fsync(dir) != 0 && errno != EINVAL) error = errno;
    ::close(dir);
  }
  if (error != 0)
    failure = fmt::format("Saved preferences to {}, but syncing the folder failed: {}", path_, ErrnoText(error));
  return true;
}

void PreferenceStore::Load() {
  if (path_.empty()) return;
  std::error_code ec;
  fs::create_directories(FolderOf(path_), ec);
  RemoveStaleTemporaries();

  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // No file (or no folder for it) is an empty store; a save reports a folder that cannot be made.
    if (errno != ENOENT && errno != ENOTDIR)
      Log::Error(fmt::format("Cannot read preferences from {}: {}; starting from defaults", path_, ErrnoText(errno)));
    return;
  }
  std::string text;
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      Log::Error(fmt::format("Cannot read preferences from {}: {}; starting from defaults", path_, ErrnoText(error)));
      return;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);

  json document;
  try {
    document = json::parse(text);
  } catch (const json::parse_error& e) {
    SetAsideDamaged(fmt::format("not valid JSON: {}", e.what()));
    return;
  }
  if (!document.is_object()) return SetAsideDamaged("the top level is not an object");
  auto format = document.find("format");
  if (format == document.end() || !format->is_number_integer() || format->get<std::int64_t>() != kFormat)
    return SetAsideDamaged("missing or unknown \"format\"");
  auto values = document.find("values");
  if (values == document.end() || !values->is_object()) return SetAsideDamaged("missing \"values\" object");
  std::map<std::string, Value> loaded;
  for (const auto& [key, node] : values->items()) {
    Value value;
    if (!ReadValue(node, value)) return SetAsideDamaged(fmt::format("bad value for key \"{}\"", key));
    loaded.emplace(key, std::move(value));
  }
  values_ = std::move(loaded);
}

void PreferenceStore::SetAsideDamaged(const std::string& reason) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = fmt::format("{}.damaged-{}", path_, stamp);

  int error = EEXIST;
  std::string aside;
  for (int n = 0; n < 1000 && error == EEXIST; ++n) {
    aside = n == 0 ? base : fmt::format("{}-{}", base, n);
    error = RenameNoReplace(path_, aside);
  }
  if (error == 0)
    Log::Warning(fmt::format("Preferences file {} is damaged ({}); moved it to {} and started from defaults",
                             path_, reason, aside));
  else
    Log::Warning(fmt::format("Preferences file {} is damaged ({}) and could not be moved aside to {}: {}; "
                             "started from defaults", path_, reason, aside, ErrnoText(error)));
}

// A crash between creating and renaming a temporary file leaves it behind; nothing else uses
// these names.
void PreferenceStore::RemoveStaleTemporaries() const {
  const fs::path target(path_);
  const std::string prefix = target.filename().string() + ".tmp";
  std::error_code ec;
  for (fs::directory_iterator it(FolderOf(path_), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + 6 && name.starts_with(prefix) &&
        std::all_of(name.end() - 6, name.end(), [](unsigned char c) { return std::isalnum(c); })) {
      std::error_code removeError;
      fs::remove(it->path(), removeError);
    }
  }
}

PreferenceStore* PreferenceStore::Shared() {
  if (shared) return shared;
  static PreferenceStore* memoryOnly = [] {
    Log::Warning("No preference store was set; using a memory-only store (nothing will be saved)");
    return new PreferenceStore();  // never destroyed: app code may read it during exit
  }();
  return memoryOnly;
}

void PreferenceStore::SetShared(PreferenceStore* store) { shared = store; }

}  // namespace Engine
