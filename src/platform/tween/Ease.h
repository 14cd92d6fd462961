// Easing curves: progress t in 0..1 to eased progress (0 at 0, 1 at 1). OutQuad, fast then
// slowing down, is the default that tweens use unless told otherwise, as in the tween libraries
// this kind of UI is usually built with.
#pragma once

namespace Engine {

enum class Ease { Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InBack, OutBack };

float Evaluate(Ease ease, float t);

}  // namespace Engine
