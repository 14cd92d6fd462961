#include "platform/gameplugin/WorldPacks.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "platform/text/Ascii.h"
#include "platform/text/JsonDepth.h"
#include "platform/text/Utf8.h"

namespace Engine {
namespace {

// Entries are copied and written back by recursion; a list nested deeper than this, far past
// what the game writes, would overflow the stack and is refused as damaged.
constexpr int kMaxDepth = 256;

std::string IdOf(const nlohmann::json& entry) {
  auto it = entry.find("pack_id");
  return it != entry.end() && it->is_string() ? Ascii::Lower(it->get<std::string>()) : std::string();
}

}  // namespace

std::optional<WorldPackList> WorldPackList::Parse(std::string_view text, std::string& error) {
  WorldPackList list;
  // A list emptied in Notepad keeps its byte order mark.
  text = Utf8::WithoutByteOrderMark(text);
  if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); })) return list;
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    error = "it is not valid JSON";
    return std::nullopt;
  }
  if (NestsDeeperThan(doc, kMaxDepth)) {
    error = "it nests more than " + std::to_string(kMaxDepth) + " levels deep";
    return std::nullopt;
  }
  if (!doc.is_array()) {
    error = "it is not a list of packs";
    return std::nullopt;
  }
  for (size_t i = 0; i < doc.size(); ++i) {
    const nlohmann::json& entry = doc[i];
    if (!entry.is_object() || IdOf(entry).empty()) {
      error = "entry " + std::to_string(i + 1) + " has no pack_id";
      return std::nullopt;
    }
    list.entries_.push_back(entry);
  }
  return list;
}

bool WorldPackList::Contains(const std::string& uuid) const {
  const std::string id = Ascii::Lower(uuid);
  return std::any_of(entries_.begin(), entries_.end(), [&](const nlohmann::json& e) { return IdOf(e) == id; });
}

std::vector<std::string> WorldPackList::Uuids() const {
  std::vector<std::string> ids;
  ids.reserve(entries_.size());
  for (const nlohmann::json& e : entries_) ids.push_back(IdOf(e));
  return ids;
}

bool WorldPackList::Enable(const std::string& uuid, const PackVersion& version) {
  const nlohmann::json v = nlohmann::json::array({version.major, version.minor, version.patch});
  const std::string id = Ascii::Lower(uuid);
  for (nlohmann::json& entry : entries_) {
    if (IdOf(entry) != id) continue;
    auto it = entry.find("version");
    if (it != entry.end() && *it == v) return false;
    entry["version"] = v;
    return true;
  }
  entries_.push_back({{"pack_id", id}, {"version", v}});
  return true;
}

std::string WorldPackList::Text() const { return nlohmann::json(entries_).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n"; }

std::filesystem::path WorldPackListPath(const std::filesystem::path& worldDir, bool behavior) {
  return worldDir / (behavior ? "world_behavior_packs.json" : "world_resource_packs.json");
}

}  // namespace Engine
