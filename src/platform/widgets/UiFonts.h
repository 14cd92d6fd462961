// Where Text elements measure text: one TtfFontLibrary per host (SDL2_ttf; needs no window),
// shared with the renderers so what layout measured is what gets drawn. Tests may swap in other
// metrics (FixedFontMetrics) for exact numbers; a fresh host starts with the library. Main thread
// only, with a host running.
//
//   auto renderer = SdlRenderer::CreateOffscreen(1080, 1920, UiFonts::Library(), error);
#pragma once

#include <cstdint>
#include <memory>

#include "platform/render/FontMetrics.h"
#include "platform/render/sdl/TtfFontLibrary.h"

namespace Engine {

class UiFonts {
 public:
  // The metrics in use: the override if one is set, else Library().
  static IFontMetrics& Metrics();
  // Null goes back to the host's library.
  static void SetMetrics(std::shared_ptr<IFontMetrics> metrics);
  // The shared font library, opened on first use.
  static std::shared_ptr<TtfFontLibrary> Library();
  // Changes whenever the metrics are swapped, so cached layouts are made again.
  static std::uint64_t Generation();
};

}  // namespace Engine
