#include "platform/render/sdl/SdlRuntime.h"

#include <mutex>

#include <SDL.h>
#include <SDL_image.h>

namespace Engine::SdlRuntime {

void EnsureImage() {
  static std::once_flag once;  // per process: SDL_image's own init
  std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

void ApplyRenderHints() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
}

}  // namespace Engine::SdlRuntime
