#pragma once

#include "platform/scene/TypeRegistry.h"

namespace Quillfen {
// The consent page, the watch-ad popup and the native ad panel, for scene files.
void RegisterAdScreenComponents(Engine::TypeRegistry& registry);
}  // namespace Quillfen
