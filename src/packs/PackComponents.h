// The pack screens' component types, by name, for scene files.
#pragma once

#include "platform/scene/TypeRegistry.h"

namespace Quillfen {

void RegisterPackComponents(Engine::TypeRegistry& registry);

}  // namespace Quillfen
