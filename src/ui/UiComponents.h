#pragma once

#include "platform/scene/TypeRegistry.h"

namespace Quillfen {
// The screens' shared component types (pages, popup animation, links, safe area), for scene files.
void RegisterUiComponents(Engine::TypeRegistry& registry);
}  // namespace Quillfen
