// The "Installed" badge of a catalogue entry and of its description page: shown while every
// pack of the entry's file is in the game at the same or a newer version. Sits on an object
// that stays active (the badge's own object is shown and hidden), checks in the first frame
// after that object is enabled (so pages that are up only while the scene loads ask nothing)
// and after every change to the game folder, with a dry run of the import on a worker. The mod is the entry `modId` of the application core's table. Main thread only.
#pragma once

#include <cstdint>

#include "platform/host/Component.h"
#include "platform/scene/TypeRegistry.h"

namespace Quillfen {

class InstalledBadge : public Engine::Behaviour {
 public:
  static void Describe(Engine::FieldBuilder<InstalledBadge>& f) {
    f.Field("badge", &InstalledBadge::badge).Field("modId", &InstalledBadge::modId);
  }

  void Check();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  Engine::Ref<Engine::GameObject> badge;
  int modId = 0;
  std::uint64_t asked_ = 0;
  bool due_ = false;  // enabled since the last check
};

}  // namespace Quillfen
