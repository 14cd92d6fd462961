#include "platform/audio/AudioClip.h"

#include <filesystem>
#include <map>

#include <SDL_mixer.h>

#include "platform/audio/AudioDevice.h"
#include "platform/host/Log.h"

namespace Engine {
namespace {

std::map<std::string, std::weak_ptr<AudioClip>>& Cache() {
  // Per process: clips are decoded for the process's one audio device; the cache holds them
  // weakly, so what no host uses any more goes.
  static std::map<std::string, std::weak_ptr<AudioClip>> cache;
  return cache;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
  auto& cache = Cache();
  if (auto it = cache.find(path); it != cache.end())
    if (auto clip = it->second.lock()) return clip;
  auto clip = std::make_shared<AudioClip>();
  clip->path_ = path;
  cache[path] = clip;
  return clip;
}

AudioClip::~AudioClip() {
  if (!chunk_) return;
  if (AudioDevice::IsOpen()) {
    // A chunk must not be freed while a channel plays it.
    for (int channel = 0, n = Mix_AllocateChannels(-1); channel < n; ++channel)
      if (Mix_GetChunk(channel) == chunk_) Mix_HaltChannel(channel);
  }
  Mix_FreeChunk(chunk_);
}

Mix_Chunk* AudioClip::Chunk() {
  if (chunk_ || failed_ || !AudioDevice::IsOpen()) return chunk_;
  chunk_ = Mix_LoadWAV(path_.c_str());
  if (!chunk_) {
    failed_ = true;
    Log::Error("AudioClip: cannot decode '" + path_ + "': " + Mix_GetError());
  }
  return chunk_;
}

void FieldTraits<Owned<AudioClip>>::Read(const Json& v, Owned<AudioClip>& f, BindContext& ctx) {
  if (v.is_null()) {
    f = nullptr;
    return;
  }
  AssetPath asset;
  FieldTraits<AssetPath>::Read(v, asset, ctx);  // checks the path stays inside the assets folder
  f = Owned<AudioClip>(AudioClip::Load((std::filesystem::path(ctx.AssetsDir()) / asset.path).string()));
}

}  // namespace Engine
