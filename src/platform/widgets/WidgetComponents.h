// Registers every widget component type under its class name, for scene files:
// RectTransform, Canvas, InputGroup, RectMask, Image, RawImage, Text, Button, Toggle, Slider,
// Scrollbar, ScrollRect, Dropdown, VerticalLayoutGroup, ContentSizeFitter, LayoutElement,
// ScrollSnap.
#pragma once

#include "platform/scene/TypeRegistry.h"

namespace Engine {

void RegisterWidgetComponents(TypeRegistry& registry);

}  // namespace Engine
