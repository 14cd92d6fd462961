#include "platform/widgets/Graphic.h"

#include <algorithm>

namespace Engine {

void Graphic::Draw(UiDrawContext&, const Rect&) {}

Color Graphic::DrawColor(const UiDrawContext& context) const {
  return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b,
          std::clamp(color_.a * tint_.a * context.alpha, 0.f, 1.f)};
}

}  // namespace Engine
