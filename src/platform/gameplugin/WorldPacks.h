// A world's lists of enabled packs, world_behavior_packs.json and world_resource_packs.json: a
// JSON array of {"pack_id": UUID, "version": [major, minor, patch]} objects. Entries are kept
// with every field they have, including ones this reader does not know.
//
// Any thread; plain values.
//
//   std::string error;
//   auto list = Engine::WorldPackList::Parse(text, error);
//   if (!list) Log::Error("world_behavior_packs.json is damaged: " + error);
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/gameplugin/PackVersion.h"

namespace Engine {

class WorldPackList {
 public:
  // Nothing, with `error` in words, when the text is not such an array (an empty text is an
  // empty list: the game writes the files only once a pack is enabled).
  static std::optional<WorldPackList> Parse(std::string_view text, std::string& error);

  // Adds the pack, or sets the version of its entry; returns whether anything changed.
  bool Enable(const std::string& uuid, const PackVersion& version);
  bool Contains(const std::string& uuid) const;
  // The pack_id of each entry, lower case, in the file's order.
  std::vector<std::string> Uuids() const;
  std::size_t Size() const { return entries_.size(); }
  // The file's new text, ending in a newline.
  std::string Text() const;

 private:
  std::vector<nlohmann::json> entries_;
};

// The file of this list in `worldDir` for behaviour (true) or resource packs (false).
std::filesystem::path WorldPackListPath(const std::filesystem::path& worldDir, bool behavior);

}  // namespace Engine
