// Picture decoding shared by the renderers (SDL2_image). Internal to qf_render.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct SDL_Surface;

namespace Engine::SdlImage {

// The decoded picture (free it with SDL_FreeSurface), or nullptr with the reason in error.
SDL_Surface* LoadFile(const std::string& path, std::string& error);
SDL_Surface* LoadMemory(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace Engine::SdlImage
