#pragma once

#include "platform/scene/TypeRegistry.h"

namespace Quillfen {
// The core's component types, for scene files.
void RegisterCoreComponents(Engine::TypeRegistry& registry);
}  // namespace Quillfen
