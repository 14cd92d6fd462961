// The pack manager: what is installed in the game's data folder, removing packs, and turning
// packs on in a world. It works on the folders the importer fills and the game reads.
//
// Any thread; each call blocks until it is done. Removing and enabling first wait for an import
// or another change running in the same game folder, also in another process; `waiting` is
// called once when they have to. Failures throw PackManagerError with one
// sentence for the user, before anything was changed (a removal of several packs checks all of
// them first).
//
//   auto all = Engine::ListInstalled(gameDir);  // PackInventory.h
//   auto lines = Engine::RemovePacks(gameDir, {"Glowcap Lanterns"}, /*force=*/false);
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gameplugin/PackInventory.h"

namespace Engine {

struct PackManagerError : std::runtime_error {
  explicit PackManagerError(const std::string& what) : std::runtime_error(what) {}
};

// Removes the packs (not worlds) the queries name, damaged ones by their folder, each by one
// rename out of the game's sight and then deletion. Unless `force`, refuses a pack that another
// installed pack depends on or that a world has on (names it in world_behavior_packs.json or
// world_resource_packs.json), when no other copy of it stays. Returns one line per removed pack,
// and with `force` one more for each world that still names a removed pack.
std::vector<std::string> RemovePacks(const std::filesystem::path& gameDir, const std::vector<std::string>& queries,
                                     bool force, const std::function<void()>& waiting = {},
                                     const InventoryOptions& how = {});

// Adds the behaviour and resource packs the queries name, and the packs they depend on, to the
// world's lists; entries already there are kept. A list that does not change is not written;
// one that does is replaced in one step. Returns one line per pack.
std::vector<std::string> EnablePacks(const std::filesystem::path& gameDir, const std::string& world,
                                     const std::vector<std::string>& queries, const std::function<void()>& waiting = {},
                                     const InventoryOptions& how = {});

// The uuids a world's lists name, read without changing anything. A list that cannot be read
// leaves its vector empty and says why in `error`.
struct WorldPacksOn {
  std::vector<std::string> behavior, resource;  // lower case
  std::string error;
  bool Has(const std::string& uuid) const;
};
WorldPacksOn ReadWorldPacksOn(const std::filesystem::path& worldDir);

}  // namespace Engine
