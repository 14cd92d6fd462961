// How text layout measures text: line metrics of a face at a size, and the advance width of a
// string. The SDL_ttf implementation is TtfFontLibrary (sdl/); FixedFontMetrics is a font-free
// stand-in for tests and fuzzing.
//
// Main thread only, unless an implementation says otherwise.
#pragma once

#include <string_view>

#include "platform/render/FontFamily.h"

namespace Engine {

struct FontLineMetrics {
  float ascent = 0;    // baseline to the top of the tallest glyph, positive
  float descent = 0;   // baseline to the bottom of the lowest glyph, positive
  float lineSkip = 0;  // baseline-to-baseline distance at a line spacing of 1
  float Height() const { return ascent + descent; }
};

class IFontMetrics {
 public:
  virtual ~IFontMetrics() = default;
  // pixelSize is a whole number of pixels at least 1.
  virtual FontLineMetrics LineMetrics(const FontFamily& family, FontFace face, int pixelSize) = 0;
  // The width of a line holding exactly this text (valid UTF-8 without line breaks).
  virtual float MeasureWidth(const FontFamily& family, FontFace face, int pixelSize,
                             std::string_view text) = 0;
};

}  // namespace Engine
