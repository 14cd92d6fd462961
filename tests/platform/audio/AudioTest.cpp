#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/host/Application.h"
#include "platform/host/Host.h"
#include "platform/host/Log.h"
#include "platform/scene/SceneLoader.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// A tenth of a second of a 440 Hz tone, 16-bit mono PCM.
void WriteWav(const fs::path& path) {
  const int rate = 22050, samples = rate / 10;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + samples * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(samples * 2);
  for (int i = 0; i < samples; ++i) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 2 * 3.14159 * 440 / rate))));
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qf-audio-" + std::to_string(::getpid()));
    fs::create_directories(dir / "sounds");
    WriteWav(dir / "sounds" / "click.wav");
    Application::Facts().headless = true;
  }
  void TearDown() override {
    AudioDevice::Close();
    fs::remove_all(dir);
  }
  AudioSource* MakeSource() { return GameObject::Create("sounds")->AddComponent<AudioSource>(); }

  fs::path dir;
  LogCapture log;
  Host host;
};

}  // namespace

TEST_F(AudioTest, OneShotsAreCountedAndSilentWhenHeadless) {
  AudioSource* source = MakeSource();
  Owned<AudioClip> clip(AudioClip::Load((dir / "sounds" / "click.wav").string()));
  long before = AudioSource::TotalOneShots();
  source->PlayOneShot(clip);
  source->PlayOneShot(clip);
  EXPECT_EQ(source->OneShotCount(), 2);
  EXPECT_EQ(AudioSource::TotalOneShots(), before + 2);
  EXPECT_FALSE(AudioDevice::IsOpen());
  EXPECT_EQ(AudioDevice::ChunksPlayed(), 0);
  EXPECT_EQ(AudioClip::Load((dir / "sounds" / "click.wav").string()).get(), clip.Get()) << "shared by path";
}

TEST_F(AudioTest, NothingIsCountedWithoutAClipOrWhenMutedOrDisabled) {
  AudioSource* source = MakeSource();
  Owned<AudioClip> clip(AudioClip::Load((dir / "sounds" / "click.wav").string()));
  source->PlayOneShot(nullptr);
  EXPECT_TRUE(log.Contains("no clip"));
  source->SetMute(true);
  source->PlayOneShot(clip);
  source->SetMute(false);
  source->SetEnabled(false);
  source->PlayOneShot(clip);
  EXPECT_TRUE(log.Contains("the source is disabled"));
  EXPECT_EQ(source->OneShotCount(), 0);
}

TEST_F(AudioTest, ASceneAuthorsClipsByAssetPath) {
  TypeRegistry registry;
  RegisterAudioComponents(registry);
  SceneLoader loader(registry, dir.string());
  loader.LoadText(host, R"({"objects": [{"name": "SoundsManager", "components": [
      {"type": "AudioSource", "clip": "sounds/click.wav", "volume": 0.5}]}]})", "sounds.json");
  auto* source = host.FindFirstObjectOfType<AudioSource>();
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(source->clip());
  EXPECT_EQ(fs::path(source->clip()->path()), dir / "sounds" / "click.wav");
  EXPECT_EQ(source->volume(), 0.5f);
  source->Play();
  EXPECT_EQ(source->OneShotCount(), 1);

  EXPECT_THROW(loader.LoadText(host, R"({"objects": [{"name": "x", "components": [
      {"type": "AudioSource", "clip": "sounds/missing.wav"}]}]})", "bad.json"),
               SceneError);
  EXPECT_THROW(loader.LoadText(host, R"({"objects": [{"name": "x", "components": [
      {"type": "AudioSource", "clip": "../outside.wav"}]}]})", "bad.json"),
               SceneError);
}

TEST_F(AudioTest, WithADeviceOneShotsOverlapOnTheMixer) {
  // The dummy driver stands in for a sound card; what matters is that chunks reach the mixer.
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  Application::Facts().headless = false;
  if (!AudioDevice::Open()) GTEST_SKIP() << "SDL_mixer could not open even the dummy driver here";
  EXPECT_EQ(AudioDevice::DriverName(), "dummy");
  AudioSource* source = MakeSource();
  Owned<AudioClip> clip(AudioClip::Load((dir / "sounds" / "click.wav").string()));
  long before = AudioDevice::ChunksPlayed();
  for (int i = 0; i < 20; ++i) source->PlayOneShot(clip);  // more than the 16 channels at once
  EXPECT_EQ(AudioDevice::ChunksPlayed(), before + 20);

  Owned<AudioClip> broken(AudioClip::Load((dir / "sounds" / "nope.wav").string()));
  source->PlayOneShot(broken);
  EXPECT_EQ(AudioDevice::ChunksPlayed(), before + 20);
  EXPECT_EQ(log.Count(LogLevel::Error), 1) << "a clip that cannot be decoded is reported";
  source->PlayOneShot(broken);
  EXPECT_EQ(log.Count(LogLevel::Error), 1) << "once";
  ::unsetenv("SDL_AUDIODRIVER");
}

TEST_F(AudioTest, NoSoundCardIsNeverAFailure) {
  // Whatever this machine has (a device, none, no audio driver at all), opening either works or
  // leaves the app silent, and one-shots are still counted.
  ::unsetenv("SDL_AUDIODRIVER");
  Application::Facts().headless = false;
  bool open = AudioDevice::Open();
  EXPECT_EQ(open, AudioDevice::IsOpen());
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  AudioSource* source = MakeSource();
  source->PlayOneShot(Owned<AudioClip>(AudioClip::Load((dir / "sounds" / "click.wav").string())));
  EXPECT_EQ(source->OneShotCount(), 1);
  EXPECT_EQ(AudioDevice::ChunksPlayed() > 0, open);
}
