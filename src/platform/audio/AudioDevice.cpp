#include "platform/audio/AudioDevice.h"

#include <dlfcn.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/host/Application.h"
#include "platform/host/Log.h"

namespace Engine {
namespace {

struct DeviceState {
  bool tried = false;
  bool open = false;
  std::string driver;
  long played = 0;
};

DeviceState& State() {
  static DeviceState state;  // per process: SDL's one audio device
  return state;
}

// ALSA prints its own errors to standard error when it probes a machine without a sound card
// (eight lines of "cannot find card"); SDL then reports the failure, which is logged once.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsaErrors() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
  if (!alsa) alsa = dlopen("libasound.so.2", RTLD_NOW);
  if (!alsa) return;  // no ALSA here: nothing to quieten
  auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(IgnoreAlsaError);
  // The handle stays open: SDL loads the same library and the handler must outlive it.
}

bool TryOpen(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

bool AudioDevice::Open() {
  DeviceState& s = State();
  if (s.tried) return s.open;
  s.tried = true;
  if (Application::isHeadless()) return false;
  Mix_Init(MIX_INIT_OGG);
  QuietAlsaErrors();
  std::string error;
  if (!TryOpen(error)) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    std::string dummyError;
    if (!TryOpen(dummyError)) {
      Log::Warning("No sound device (" + error + "); sound is off");
      return false;
    }
    Log::Warning("No sound device (" + error + "); playing into SDL's dummy audio driver");
  }
  Mix_AllocateChannels(16);
  s.open = true;
  const char* driver = SDL_GetCurrentAudioDriver();
  s.driver = driver ? driver : "";
  Log::Info("Audio output: " + s.driver);
  return true;
}

bool AudioDevice::IsOpen() { return State().open; }
std::string AudioDevice::DriverName() { return State().open ? State().driver : std::string(); }
long AudioDevice::ChunksPlayed() { return State().played; }
void AudioDevice::CountPlayed() { ++State().played; }

void AudioDevice::Close() {
  DeviceState& s = State();
  if (s.open) {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  s.open = false;
  s.tried = false;
  s.driver.clear();
}

}  // namespace Engine
