#include "platform/prefs/PreferenceStore.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/fs/AtomicFile.h"
#include "platform/host/Log.h"
#include "platform/host/PerHost.h"
#include "platform/text/Utf8.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kFormat = 1;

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
  if (Utf8::IsValid(s)) return {{"string", s}};
  return {{"base64", EncodeBase64(s)}};
}

// The length of a string as JSON text writes it, quotes included (UTF-8 kept as it is).
std::size_t JsonStringSize(std::string_view text) {
  std::size_t n = 2;
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') n += 2;
    else if (c < 0x20) n += (c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') ? 2 : 6;
    else n += 1;
  }
  return n;
}

// What one entry adds to the file, written compact and indented, counted without writing it.
PreferenceStore::EntrySize SizeOf(const std::string& key, const PreferenceStore::Value& value) {
  std::size_t type, literal;
  if (const auto* n = std::get_if<std::int32_t>(&value)) {
    type = 5;  // "int"
    literal = std::to_string(*n).size();
  } else {
    const auto& text = std::get<std::string>(value);
    type = 8;  // "string" or "base64"
    literal = Utf8::IsValid(text) ? JsonStringSize(text) : (text.size() + 2) / 3 * 4 + 2;
  }
  const std::size_t k = JsonStringSize(key);
  // "key":{"type":literal}, and four lines of it indented.
  return {k + type + literal + 4, k + type + literal + 22};
}

fs::path FolderOf(const std::string& path) {
  fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// The store each host's app uses: the one set for it, else a memory-only stand-in of its own.
// Late: components may still write preferences while the host's other state goes.
struct SharedStore {
  PreferenceStore* set = nullptr;
  std::unique_ptr<PreferenceStore> standIn;
};
PerHost<SharedStore, Host::Teardown::Late> sharedOfHost;

}  // namespace

PreferenceStore::PreferenceStore() = default;

PreferenceStore::PreferenceStore(std::string path, std::size_t maxFileBytes)
    : path_(std::move(path)), maxFileBytes_(maxFileBytes) {
  Load();
}

std::size_t PreferenceStore::FileSize(std::size_t entryBytes, std::size_t count, bool indented) {
  // {"format":1,"values":{...}} and a newline; indented, the lines around the entries.
  if (count == 0) return indented ? 34 : 25;
  return indented ? 38 + entryBytes + 2 * (count - 1) : 25 + entryBytes + (count - 1);
}

PreferenceStore::~PreferenceStore() {
  Save();
  if (SharedStore* slot = sharedOfHost.Find(); slot && slot->set == this) slot->set = nullptr;
}

void PreferenceStore::SetValue(const std::string& key, Value value) {
  if (!Utf8::IsValid(key)) {
    Log::Error("Preference key is not valid UTF-8; the value was not stored");
    return;
  }
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value) return;
  const EntrySize added = SizeOf(key, value);
  const EntrySize removed = it != values_.end() ? SizeOf(key, it->second) : EntrySize{};
  const std::size_t count = values_.size() + (it == values_.end() ? 1 : 0);
  // The file must stay one that the next start loads: a value that would take it over its limit
  // is not taken.
  if (FileSize(entries_.compact + added.compact - removed.compact, count, false) > maxFileBytes_) {
    Log::Error(fmt::format("Preference \"{}\" was not changed: the preferences would take more than {} bytes", key,
                           maxFileBytes_));
    return;
  }
  entries_.compact += added.compact - removed.compact;
  entries_.pretty += added.pretty - removed.pretty;
  if (it != values_.end()) it->second = std::move(value);
  else values_.emplace(key, std::move(value));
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
  auto it = values_.find(key);
  if (it == values_.end()) return;
  const EntrySize gone = SizeOf(key, it->second);
  entries_.compact -= gone.compact;
  entries_.pretty -= gone.pretty;
  values_.erase(it);
  dirty_ = true;
}

void PreferenceStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  entries_ = {};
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
  if (path_.empty() || writeBlocked_) {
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

std::string PreferenceStore::FileText() const {
  json values = json::object();
  for (const auto& [key, value] : values_) values[key] = WriteValue(value);
  const json doc{{"format", kFormat}, {"values", std::move(values)}};
  const bool indented = FileSize(entries_.pretty, values_.size(), true) <= maxFileBytes_;
  return (indented ? doc.dump(2) : doc.dump()) + '\n';
}

bool PreferenceStore::WriteFile(std::string& failure) const {
  const std::string text = FileText();
  if (text.size() > maxFileBytes_) {  // the count above is wrong: never write what cannot be read back
    failure = fmt::format("Cannot save preferences to {}: they take {} bytes, more than {}", path_, text.size(),
                          maxFileBytes_);
    return false;
  }

  const fs::path folder = FolderOf(path_);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    failure = fmt::format("Cannot save preferences: cannot create the folder {}: {}", folder.string(), ec.message());
    return false;
  }

  // 0600: the values may include keys and identifiers of the user's.
  Fs::WriteResult result = Fs::ReplaceFile(path_, text, 0600);
  if (!result.replaced)
    failure = fmt::format("Cannot save preferences to {}: {}", path_, result.Describe());
  else if (!result.ok())
    failure = fmt::format("Saved preferences to {}, but syncing the folder failed: {}", path_,
                          Fs::ErrnoText(result.error));
  return result.replaced;
}

void PreferenceStore::Load() {
  if (path_.empty()) return;
  std::error_code ec;
  fs::create_directories(FolderOf(path_), ec);
  Fs::RemoveStaleTemporaries(path_);

  Fs::ReadResult file = Fs::ReadRegularFile(path_, maxFileBytes_);
  switch (file.status) {
    case Fs::ReadStatus::Ok:
      break;
    case Fs::ReadStatus::Missing:
      return;  // an empty store; a save reports a folder that cannot be made
    case Fs::ReadStatus::NotRegular:
    case Fs::ReadStatus::TooLarge:
    case Fs::ReadStatus::Failed:
      // Not read (or not readable); moved aside, never replaced, so the next save can write a
      // file of its own and nothing of the old one is lost.
      return SetAside(file.reason);
  }
  const std::string& text = file.bytes;

  json document;
  try {
    document = json::parse(text);
  } catch (const json::exception& e) {  // parse_error, and out_of_range for numbers past a double
    SetAside(fmt::format("not valid JSON: {}", e.what()));
    return;
  }
  if (!document.is_object()) return SetAside("the top level is not an object");
  auto format = document.find("format");
  if (format == document.end() || !format->is_number_integer() || format->get<std::int64_t>() != kFormat)
    return SetAside("missing or unknown \"format\"");
  auto values = document.find("values");
  if (values == document.end() || !values->is_object()) return SetAside("missing \"values\" object");
  std::map<std::string, Value> loaded;
  for (const auto& [key, node] : values->items()) {
    Value value;
    if (!ReadValue(node, value)) return SetAside(fmt::format("bad value for key \"{}\"", key));
    loaded.emplace(key, std::move(value));
  }
  values_ = std::move(loaded);
  for (const auto& [key, value] : values_) {
    const EntrySize size = SizeOf(key, value);
    entries_.compact += size.compact;
    entries_.pretty += size.pretty;
  }
}

void PreferenceStore::SetAside(const std::string& reason) {
  int error = 0;
  std::string aside = Fs::SetAside(path_, "damaged", error);
  if (!aside.empty()) {
    Log::Warning(fmt::format("Preferences file {} is damaged ({}); moved it to {} and started from defaults",
                             path_, reason, aside));
    return;
  }
  // Saving would replace what could not be moved away: keep it, and keep changes in memory.
  writeBlocked_ = true;
  Log::Warning(fmt::format("Preferences file {} is damaged ({}) and could not be moved aside: {}; "
                           "started from defaults, changes will not be saved",
                           path_, reason, Fs::ErrnoText(error)));
}

PreferenceStore* PreferenceStore::Shared() {
  SharedStore& slot = *sharedOfHost;
  if (slot.set) return slot.set;
  if (!slot.standIn) {
    Log::Warning("No preference store was set; using a memory-only store (nothing will be saved)");
    slot.standIn = std::make_unique<PreferenceStore>();
  }
  return slot.standIn.get();
}

void PreferenceStore::SetShared(PreferenceStore* store) { sharedOfHost->set = store; }

}  // namespace Engine
