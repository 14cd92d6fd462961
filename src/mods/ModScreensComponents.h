#pragma once

#include "platform/scene/TypeRegistry.h"

namespace Quillfen {
// The mod list, description and installation popups' component types, for scene files.
void RegisterModScreenComponents(Engine::TypeRegistry& registry);
}  // namespace Quillfen
