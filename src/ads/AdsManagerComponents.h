#pragma once

#include "platform/scene/TypeRegistry.h"

// The ads manager's component type, for scene files.
void RegisterAdsManagerComponents(Engine::TypeRegistry& registry);
