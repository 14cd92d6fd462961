#pragma once

#include "platform/scene/TypeRegistry.h"

namespace Quillfen {
// The consent page and the watch-ad popup, for scene files.
void RegisterAdScreenComponents(Engine::TypeRegistry& registry);
}  // namespace Quillfen
