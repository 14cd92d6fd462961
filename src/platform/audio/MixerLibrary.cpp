// SDL2_mixer, opened when the first sound is about to play rather than at start-up: the mixer
// brings the decoders of a dozen formats (and a synthesizer with its sound fonts' libraries),
// none of which the first frame needs. The functions the audio classes call are defined here and
// forward to the library (see platform/host/SharedLibrary.h). Without the library the calls fail
// as the mixer's own failures do, with the reason in SDL_GetError, and the app runs silent.
#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

#include "platform/host/SharedLibrary.h"

namespace {

Engine::SharedLibrary& Library() {
  static Engine::SharedLibrary library("libSDL2_mixer-2.0.so.0", "sound mixer (SDL2_mixer)");
  return library;
}

#define QF_MIX(name) static const auto real = Library().Function<decltype(&name)>(#name)

// For the calls whose failure the audio classes report: says why in SDL_GetError.
int Missing() {
  const std::string why = Library().Error();
  SDL_SetError("%s", why.empty() ? "SDL2_mixer lacks a function this program needs" : why.c_str());
  return -1;
}

}  // namespace

extern "C" {

int Mix_Init(int flags) {
  QF_MIX(Mix_Init);
  return real ? real(flags) : 0;
}

void Mix_Quit(void) {
  QF_MIX(Mix_Quit);
  if (real) real();
}

int Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize) {
  QF_MIX(Mix_OpenAudio);
  return real ? real(frequency, format, channels, chunksize) : Missing();
}

void Mix_CloseAudio(void) {
  QF_MIX(Mix_CloseAudio);
  if (real) real();
}

int Mix_AllocateChannels(int numchans) {
  QF_MIX(Mix_AllocateChannels);
  return real ? real(numchans) : 0;
}

Mix_Chunk* Mix_LoadWAV(const char* file) {
  QF_MIX(Mix_LoadWAV);
  if (!real) Missing();
  return real ? real(file) : nullptr;
}

void Mix_FreeChunk(Mix_Chunk* chunk) {
  QF_MIX(Mix_FreeChunk);
  if (real && chunk) real(chunk);
}

Mix_Chunk* Mix_GetChunk(int channel) {
  QF_MIX(Mix_GetChunk);
  return real ? real(channel) : nullptr;
}

int Mix_PlayChannel(int channel, Mix_Chunk* chunk, int loops) {
  QF_MIX(Mix_PlayChannel);
  return real ? real(channel, chunk, loops) : Missing();
}

int Mix_HaltChannel(int channel) {
  QF_MIX(Mix_HaltChannel);
  return real ? real(channel) : 0;
}

int Mix_Volume(int channel, int volume) {
  QF_MIX(Mix_Volume);
  return real ? real(channel, volume) : 0;
}

}  // extern "C"
