// Plays sounds for its object. PlayOneShot starts a clip on a free mixer channel, overlapping
// whatever is playing. When silent (headless, no device) nothing is heard but the one-shot is
// still counted, so tests can check that a sound "played". Main thread only.
//
//   mainSource->PlayOneShot(clickClip);
//   EXPECT_EQ(AudioSource::TotalOneShots(), 1);
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/host/Component.h"
#include "platform/host/PerHost.h"
#include "platform/scene/TypeRegistry.h"

namespace Engine {

class AudioSource : public Behaviour {
 public:
  static void Describe(FieldBuilder<AudioSource>& f) {
    f.Field("clip", &AudioSource::clip_).Field("volume", &AudioSource::volume_).Field("mute", &AudioSource::mute_);
  }

  // Plays the clip once at volume (times the source's volume). A null clip is ignored with a
  // warning; a muted or disabled source plays nothing and counts nothing.
  void PlayOneShot(const Ref<AudioClip>& clip, float volume = 1);
  // Plays the authored clip as a one-shot.
  void Play() { PlayOneShot(clip_); }

  float volume() const { return volume_; }
  void SetVolume(float v);
  bool mute() const { return mute_; }
  void SetMute(bool on) { mute_ = on; }
  const Owned<AudioClip>& clip() const { return clip_; }
  void SetClip(Owned<AudioClip> clip) { clip_ = std::move(clip); }

  // One-shots this source has played, and all sources of the current host together.
  long OneShotCount() const { return oneShots_; }
  static long TotalOneShots() { return totalOneShots_.ValueOr(0); }

 private:
  Owned<AudioClip> clip_;
  float volume_ = 1;
  bool mute_ = false;
  long oneShots_ = 0;
  static inline PerHost<long> totalOneShots_;
};

// Registers AudioSource for scene files.
void RegisterAudioComponents(TypeRegistry& registry);

}  // namespace Engine
