#include "platform/gameplugin/PackManifest.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/fs/AtomicFile.h"
#include "platform/text/Ascii.h"
#include "platform/text/Utf8.h"

namespace Engine {
namespace {

using nlohmann::json;

std::optional<PackVersion> VersionFrom(const json& value) {
  if (value.is_string()) return PackVersion::Parse(value.get_ref<const std::string&>());
  if (!value.is_array() || value.size() != 3) return std::nullopt;
  int parts[3];
  for (int i = 0; i < 3; ++i) {
    const json& p = value[i];
    if (!p.is_number_integer()) return std::nullopt;
    auto n = p.get<long long>();
    if (n < 0 || n > 999'999'999) return std::nullopt;
    parts[i] = static_cast<int>(n);
  }
  return PackVersion{parts[0], parts[1], parts[2], {}};
}

int LineOf(std::string_view text, std::size_t byte) {
  byte = std::min(byte, text.size());
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(byte), '\n'));
}

std::optional<PackManifest> Fail(std::string& error, std::string message) {
  error = std::move(message);
  return std::nullopt;
}

// The game's own script modules. Packs made for its first script versions name them by uuid,
// as they name packs; later ones write "module_name".
bool IsGameScriptModule(std::string_view uuid) {
  static constexpr std::string_view kModules[] = {
      "b26a4d4c-afdf-4690-88f8-931846312678",  // mojang-minecraft, @minecraft/server
      "6f4b6893-1bb6-42fd-b458-7fa3d0c89616",  // mojang-gametest, @minecraft/server-gametest
      "2bd50a27-ab5f-4f40-a596-3641627c635e",  // mojang-minecraft-ui, @minecraft/server-ui
      "53d7f2bf-bf9c-49c4-ad1f-7c803d947920",  // mojang-minecraft-server-admin, @minecraft/server-admin
      "777b1798-13a6-401c-9cba-0cf17e31a81b",  // mojang-net, @minecraft/server-net
      "77ec12b4-1b2b-4c98-8d34-d1cd63f849d5",  // @minecraft/common
      "3c7acfd1-b8e2-48a3-98af-cfeb489d1457",  // @minecraft/server-graphics
      "1796ea86-0daf-4409-99ee-fd6467cf1203",  // @minecraft/debug-utilities
      "b7b26c0f-2267-4713-8534-51ca98c51ee9",  // @minecraft/diagnostics
  };
  return std::find(std::begin(kModules), std::end(kModules), uuid) != std::end(kModules);
}

}  // namespace

bool ScriptModuleDependency::IsBeta() const {
  const std::string lower = Ascii::Lower(version);
  const std::size_t dash = lower.find('-');
  return dash != std::string::npos && lower.compare(dash + 1, 4, "beta") == 0;
}

bool IsUuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

namespace {

// The game reads a comma after the last member or element as if it were not there. Such commas
// become spaces (outside strings and comments), so every other byte, and so every line number the
// parser reports, stays where it was.
std::string BlankTrailingCommas(std::string_view text) {
  std::string out(text);
  std::size_t pendingComma = std::string::npos;
  char last = 0;  // the last byte outside strings, comments and spaces ('"' ends a string)
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    if (c == '"') {
      pendingComma = std::string::npos;
      for (++i; i < out.size() && out[i] != '"'; ++i)
        if (out[i] == '\\') ++i;
      last = '"';
      continue;
    } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
      while (i < out.size() && out[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
      const std::size_t end = out.find("*/", i + 2);
      i = end == std::string::npos ? out.size() : end + 1;
    } else if (c == ',') {
      // Only a comma after a value: "{," or ",," stays an error.
      pendingComma = last == '{' || last == '[' || last == ',' ? std::string::npos : i;
    } else if (c == '}' || c == ']') {
      if (pendingComma != std::string::npos) out[pendingComma] = ' ';
      pendingComma = std::string::npos;
    } else if (!std::isspace(static_cast<unsigned char>(c))) {
      pendingComma = std::string::npos;
    }
    if (!std::isspace(static_cast<unsigned char>(c)) && c != '/') last = c;
  }
  return out;
}

}  // namespace

std::optional<PackManifest> PackManifest::Parse(std::string_view text, std::string& error) {
  json doc;
  try {
    const std::string lenient = BlankTrailingCommas(text);
    doc = json::parse(lenient.begin(), lenient.end(), nullptr, true, true);
  } catch (const json::parse_error& e) {
    return Fail(error, "manifest.json is not valid JSON (line " +
                           std::to_string(LineOf(text, e.byte == 0 ? 0 : e.byte - 1)) + ")");
  } catch (const json::exception&) {
    return Fail(error, "manifest.json is not valid JSON (a number in it is out of range)");
  }
  if (!doc.is_object()) return Fail(error, "manifest.json does not describe a pack");

  PackManifest m;
  const auto format = doc.find("format_version");
  if (format == doc.end() || !format->is_number_integer())
    return Fail(error, "manifest.json has no format_version");
  auto fv = format->get<long long>();
  if (fv < 1 || fv > 3)
    return Fail(error, "manifest.json has format version " + std::to_string(fv) +
                           ", which this version of the installer does not know");
  m.formatVersion = static_cast<int>(fv);

  const auto header = doc.find("header");
  if (header == doc.end() || !header->is_object())
    return Fail(error, "manifest.json has no header");
  if (auto name = header->find("name"); name != header->end() && name->is_string())
    m.name = name->get<std::string>();
  if (auto about = header->find("description"); about != header->end() && about->is_string())
    m.description = about->get<std::string>();
  const auto uuid = header->find("uuid");
  if (uuid == header->end() || !uuid->is_string() || !IsUuid(uuid->get_ref<const std::string&>()))
    return Fail(error, "manifest.json has no valid pack uuid");
  m.uuid = Ascii::Lower(uuid->get<std::string>());
  const auto version = header->find("version");
  std::optional<PackVersion> v = version == header->end() ? std::nullopt : VersionFrom(*version);
  if (!v) return Fail(error, "manifest.json has no valid pack version");
  m.version = *v;
  if (auto engine = header->find("min_engine_version"); engine != header->end()) {
    m.minEngineVersion = VersionFrom(*engine);
    if (!m.minEngineVersion) return Fail(error, "manifest.json has an invalid min_engine_version");
  }

  const auto modules = doc.find("modules");
  if (modules == doc.end() || !modules->is_array() || modules->empty())
    return Fail(error, "manifest.json lists no modules");
  std::optional<PackKind> kind;
  for (const json& module : *modules) {
    if (!module.is_object()) return Fail(error, "manifest.json has a module that is not an object");
    auto type = module.find("type");
    if (type == module.end() || !type->is_string()) continue;
    auto k = KindOfModule(type->get_ref<const std::string&>());
    if (!k) continue;
    if (kind && *kind != *k)
      return Fail(error, "manifest.json mixes modules of a " + std::string(KindWords(*kind)) +
                             " and a " + std::string(KindWords(*k)));
    kind = k;
  }
  if (!kind) return Fail(error, "manifest.json has no module of a kind the game knows");
  m.kind = *kind;

  if (auto deps = doc.find("dependencies"); deps != doc.end()) {
    if (!deps->is_array()) return Fail(error, "manifest.json has invalid dependencies");
    for (const json& dep : *deps) {
      if (!dep.is_object()) return Fail(error, "manifest.json has invalid dependencies");
      // Entries with module_name name script modules of the game, not packs.
      auto id = dep.find("uuid");
      if (id == dep.end()) {
        auto module = dep.find("module_name");
        if (module != dep.end() && module->is_string()) {
          ScriptModuleDependency s{module->get<std::string>(), {}};
          if (auto ver = dep.find("version"); ver != dep.end())
            s.version = ver->is_string() ? ver->get<std::string>() : ver->dump();
          m.scriptModules.push_back(std::move(s));
        }
        continue;
      }
      if (!id->is_string() || !IsUuid(id->get_ref<const std::string&>()))
        return Fail(error, "manifest.json has a dependency with an invalid uuid");
      std::string d = Ascii::Lower(id->get<std::string>());
      if (IsGameScriptModule(d)) continue;
      if (d != m.uuid && std::find(m.dependencies.begin(), m.dependencies.end(), d) == m.dependencies.end()) {
        m.dependencies.push_back(std::move(d));
        auto version = dep.find("version");
        std::optional<PackVersion> v = version == dep.end() ? std::nullopt : VersionFrom(*version);
        m.dependencyVersions.push_back(v ? v->ToString() : std::string());
      }
    }
  }
  return m;
}

std::optional<PackManifest> PackManifest::Load(const std::filesystem::path& file,
                                               std::string& error) {
  constexpr std::size_t kMaxManifest = 1 << 20;
  Fs::ReadResult read = Fs::ReadRegularFile(file.string(), kMaxManifest);
  switch (read.status) {
    case Fs::ReadStatus::Ok: break;
    case Fs::ReadStatus::Missing: return Fail(error, "manifest.json is missing");
    case Fs::ReadStatus::NotRegular: return Fail(error, "manifest.json is not a file");
    case Fs::ReadStatus::TooLarge: return Fail(error, "manifest.json is too large");
    case Fs::ReadStatus::Failed: return Fail(error, "manifest.json could not be read");
  }
  const std::string& text = read.bytes;
  return Parse(text, error);
}

std::string StripFormatCodes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "\xC2\xA7") == 0) {
      i += 2;
      if (i < text.size()) i += std::max<std::size_t>(1, Utf8::ValidSequenceLength(text, i));
      continue;
    }
    out += text[i++];
  }
  return out;
}

std::string SanitizeFolderName(std::string_view name) {
  const std::string stripped = StripFormatCodes(name);
  std::string out;
  for (std::size_t i = 0; i < stripped.size();) {
    std::size_t n = Utf8::ValidSequenceLength(stripped, i);
    if (n == 0) { ++i; continue; }
    auto c = static_cast<unsigned char>(stripped[i]);
    bool c1Control = n == 2 && c == 0xC2 && static_cast<unsigned char>(stripped[i + 1]) < 0xA0;
    if (c1Control || c < 0x20 || c == 0x7F) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else if (n == 1 && std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) {
      out += '_';
    } else if (c == ' ' || c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else if (c == '.' && !out.empty() && out.back() == '.') {
      // runs of dots become one, so ".." never appears
    } else {
      out.append(stripped, i, n);
    }
    i += n;
  }
  auto trimEnds = [&out] {
    std::size_t start = out.find_first_not_of(".- ");
    if (start == std::string::npos) { out.clear(); return; }
    out.erase(0, start);
    out.erase(out.find_last_not_of(". ") + 1);
  };
  trimEnds();
  constexpr std::size_t maxBytes = 64;
  if (out.size() > maxBytes) {
    std::size_t cut = 0;
    for (std::size_t i = 0; i < out.size();) {
      std::size_t n = std::max<std::size_t>(1, Utf8::ValidSequenceLength(out, i));
      if (i + n > maxBytes) break;
      i += n;
      cut = i;
    }
    out.resize(cut);
    trimEnds();
  }
  return out;
}

}  // namespace Engine
