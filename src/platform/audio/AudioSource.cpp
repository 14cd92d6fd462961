#include "platform/audio/AudioSource.h"

#include <algorithm>

#include <SDL_mixer.h>

#include "platform/audio/AudioDevice.h"
#include "platform/host/Application.h"
#include "platform/host/GameObject.h"
#include "platform/host/Log.h"

namespace Engine {

void AudioSource::SetVolume(float v) { volume_ = std::clamp(v, 0.f, 1.f); }

void AudioSource::PlayOneShot(const Ref<AudioClip>& clip, float volume) {
  AudioClip* c = clip.Get();
  if (!c) {
    Log::Warning("AudioSource.PlayOneShot on " + DescriptiveText() + ": no clip");
    return;
  }
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource.PlayOneShot on " + DescriptiveText() + ": the source is disabled");
    return;
  }
  if (mute_) return;
  ++oneShots_;
  ++*totalOneShots_;
  if (Application::isHeadless() || !AudioDevice::Open()) return;
  Mix_Chunk* chunk = c->Chunk();
  if (!chunk) return;
  int channel = Mix_PlayChannel(-1, chunk, 0);
  if (channel < 0) {
    // Every channel is busy: make room rather than drop the sound.
    Mix_AllocateChannels(Mix_AllocateChannels(-1) + 8);
    channel = Mix_PlayChannel(-1, chunk, 0);
  }
  if (channel < 0) return;
  Mix_Volume(channel, static_cast<int>(MIX_MAX_VOLUME * std::clamp(volume * volume_, 0.f, 1.f)));
  AudioDevice::CountPlayed();
}

void RegisterAudioComponents(TypeRegistry& registry) { registry.Register<AudioSource>(); }

}  // namespace Engine
