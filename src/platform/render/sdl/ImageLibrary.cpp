// SDL2_image, opened the first time a picture that is not a PNG is decoded (a world's JPEG
// icon) or a PNG is written (a headless screenshot): it links the decoders of every format it
// knows (TIFF, WebP, JPEG XL...), none of which the first frame needs, and PNG pictures are
// read with libpng, which the font library loads anyway (ImageDecode.cpp). The functions the
// renderer calls are defined here and forward to the library (see platform/host/SharedLibrary.h);
// without it they fail with the reason in SDL_GetError.
#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/host/SharedLibrary.h"

namespace {

Engine::SharedLibrary& Library() {
  static Engine::SharedLibrary library("libSDL2_image-2.0.so.0", "picture decoders (SDL2_image)");
  return library;
}

std::atomic<int> initFlags{0};

// The library's function `name`, after IMG_Init with the flags asked for; nullptr (with the
// reason in SDL_GetError) without the library.
template <typename Fn>
Fn Real(const char* name) {
  static std::once_flag once;
  std::call_once(once, [] {
    // PNG and JPEG are always asked for: where this program's IMG_Init interposes on the
    // library's own (a program that also links the library), the library's internal call to
    // it would otherwise never load its PNG writer.
    if (auto init = Library().Function<int (*)(int)>("IMG_Init"))
      init(initFlags.load() | IMG_INIT_PNG | IMG_INIT_JPG);
  });
  Fn fn = Library().Function<Fn>(name);
  if (!fn) {
    const std::string why = Library().Error();
    SDL_SetError("%s", why.empty() ? "SDL2_image lacks a function this program needs" : why.c_str());
  }
  return fn;
}

}  // namespace

extern "C" {

// Remembered, and run when the library is opened. Once it is loaded (opened here, or linked by a
// program such as a test that also uses it directly, whose own calls then come here too) the
// call goes through at once.
int IMG_Init(int flags) {
  initFlags |= flags;
  if (!Engine::SharedLibrary::IsLoaded("libSDL2_image-2.0.so.0")) return flags;
  const auto real = Real<decltype(&IMG_Init)>("IMG_Init");
  return real ? real(flags) : 0;
}

SDL_Surface* IMG_Load(const char* file) {
  const auto real = Real<decltype(&IMG_Load)>("IMG_Load");
  return real ? real(file) : nullptr;
}

SDL_Surface* IMG_Load_RW(SDL_RWops* src, int freesrc) {
  const auto real = Real<decltype(&IMG_Load_RW)>("IMG_Load_RW");
  if (!real && src && freesrc) SDL_RWclose(src);
  return real ? real(src, freesrc) : nullptr;
}

int IMG_SavePNG(SDL_Surface* surface, const char* file) {
  const auto real = Real<decltype(&IMG_SavePNG)>("IMG_SavePNG");
  return real ? real(surface, file) : -1;
}

}  // extern "C"
