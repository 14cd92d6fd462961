#pragma once

#include "platform/scene/TypeRegistry.h"

namespace Quillfen {
// The ad unit configuration and its network helpers, for scene files.
void RegisterAdConfigComponents(Engine::TypeRegistry& registry);
}  // namespace Quillfen
