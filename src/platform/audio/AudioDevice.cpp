#include "platform/audio/AudioDevice.h"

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
  static DeviceState state;
  return state;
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
  std::string error;
  if (!TryOpen(error)) {
    Log::Warning("No audio device (" + error + "); trying SDL's dummy audio driver");
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!TryOpen(error)) {
      Log::Warning("Sound is off: " + error);
      return false;
    }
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
