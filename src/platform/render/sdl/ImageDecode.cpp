#include "platform/render/sdl/ImageDecode.h"

#include <png.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/render/sdl/SdlRuntime.h"

namespace Engine::SdlImage {
namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool IsPng(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0;
}

// Every PNG (palette, grey, 16-bit, with or without alpha) as 8-bit RGBA: what the renderers
// upload anyway. libpng's simplified reader checks sizes and CRCs; no colour management is
// asked for, so the samples are those in the file, as SDL2_image gives them.
SDL_Surface* DecodePng(std::span<const std::uint8_t> bytes, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    error = std::string("not a readable PNG: ") + image.message;
    return nullptr;
  }
  image.format = PNG_FORMAT_RGBA;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width), static_cast<int>(image.height), 32,
                                                  SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    png_image_free(&image);
    error = SDL_GetError();
    return nullptr;
  }
  if (!png_image_finish_read(&image, nullptr, s->pixels, s->pitch, nullptr)) {
    error = std::string("damaged PNG: ") + image.message;
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

}  // namespace

SDL_Surface* LoadFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "Couldn't open " + path;
    return nullptr;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "Couldn't read " + path;
    return nullptr;
  }
  return LoadMemory(bytes, error);
}

SDL_Surface* LoadMemory(std::span<const std::uint8_t> bytes, std::string& error) {
  if (bytes.empty()) {
    error = "no data";
    return nullptr;
  }
  if (IsPng(bytes)) return DecodePng(bytes, error);
  SdlRuntime::EnsureImage();
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!s) error = IMG_GetError();
  return s;
}

}  // namespace Engine::SdlImage
