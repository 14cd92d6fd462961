// The way a slider's or a scrollbar's value grows along its track; scene files name it.
#pragma once

#include <utility>

#include "platform/scene/TypeRegistry.h"

namespace Engine {

enum class TrackDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

template <>
struct EnumNames<TrackDirection> {
  static constexpr std::pair<const char*, TrackDirection> values[] = {{"LeftToRight", TrackDirection::LeftToRight},
                                                                      {"RightToLeft", TrackDirection::RightToLeft},
                                                                      {"BottomToTop", TrackDirection::BottomToTop},
                                                                      {"TopToBottom", TrackDirection::TopToBottom}};
};

}  // namespace Engine
