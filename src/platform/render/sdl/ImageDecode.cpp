#include "platform/render/sdl/ImageDecode.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/render/sdl/SdlRuntime.h"

namespace Engine::SdlImage {

SDL_Surface* LoadFile(const std::string& path, std::string& error) {
  SdlRuntime::EnsureImage();
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) error = IMG_GetError();
  return s;
}

SDL_Surface* LoadMemory(std::span<const std::uint8_t> bytes, std::string& error) {
  SdlRuntime::EnsureImage();
  if (bytes.empty()) {
    error = "no data";
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!s) error = IMG_GetError();
  return s;
}

}  // namespace Engine::SdlImage
