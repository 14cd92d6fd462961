// The history of shown pages. Main thread only.
#pragma once

#include "platform/host/Object.h"

namespace Quillfen {

class UiPage;

class IUiPageController {
 public:
  virtual ~IUiPageController() = default;
  virtual void Show(Engine::Ref<UiPage> page) = 0;
  virtual void Hide() = 0;
};

}  // namespace Quillfen
