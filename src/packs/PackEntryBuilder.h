// Builds the rows of the pack lists in code, from the app's own widgets: a card with the
// pack's picture (its pack_icon.png or world_icon.jpeg, else a tile in its kind's colour with
// the kind's letter), its name and a line below. One list holds as many rows as there are
// packs, so a row is kept small: five objects. Main thread only.
#pragma once

#include <filesystem>
#include <string>

#include "platform/gameplugin/PackKind.h"
#include "platform/host/GameObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"

namespace Quillfen {

struct PackEntryView {
  Engine::GameObject* object = nullptr;
  Engine::Button* button = nullptr;
  Engine::Text* name = nullptr;
  Engine::Text* detail = nullptr;   // version and kind
  Engine::Text* status = nullptr;
};

class PackEntryBuilder {
 public:
  static constexpr float kRowHeight = 210;

  // A row named `name` under `parent`, with no picture yet.
  static PackEntryView Make(Engine::GameObject* parent, const std::string& name, bool withStatus);
  // The pack's own picture, or the kind tile when `icon` is empty.
  static void SetPicture(const PackEntryView& view, Engine::PackKind kind, const std::filesystem::path& icon);
};

}  // namespace Quillfen
