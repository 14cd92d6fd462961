// Font metrics without a font: every code point is `advance` times the pixel size wide (a bold
// face 10% wider), a line is 1.2 sizes tall. Lets layout tests and the fuzz target run without
// font files and gives exact, predictable numbers.
#pragma once

#include "platform/render/FontMetrics.h"

namespace Engine {

class FixedFontMetrics : public IFontMetrics {
 public:
  explicit FixedFontMetrics(float advance = 0.5f) : advance_(advance) {}
  FontLineMetrics LineMetrics(const FontFamily& family, FontFace face, int pixelSize) override;
  float MeasureWidth(const FontFamily& family, FontFace face, int pixelSize,
                     std::string_view text) override;
  int MeasureCalls() const { return measureCalls_; }

 private:
  float advance_;
  int measureCalls_ = 0;
};

}  // namespace Engine
