// Registers the app's shared services once the first scene has loaded, in this order:
// IWindowsManager, ISoundsManager, IAdsManager and ITweenController (the first active component
// that implements each; null when the scene has none), then a new page history of capacity 256
// as IUiPageController.
#pragma once

#include "platform/host/Component.h"

class Bootstrapper : public Engine::Behaviour {
 public:
  static void ConfigureServices();
};
