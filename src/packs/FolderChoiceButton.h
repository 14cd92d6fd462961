// "Choose folder" on any screen: a tap asks for the game folder (FolderChoice). Placed on the
// button's own object; it shows that object only while no game folder is found. Ignores taps
// with two or more fingers on the screen; clicks before it asks. Main thread only.
#pragma once

#include "platform/host/Component.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/widgets/Button.h"

namespace Quillfen {

class FolderChoiceButton : public Engine::Behaviour {
 public:
  static void Describe(Engine::FieldBuilder<FolderChoiceButton>&) {}
  void OnTap();

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnEnable() override;
};

}  // namespace Quillfen
