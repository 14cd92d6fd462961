#include "CoreFixture.h"
#include "core/SoundsManager.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneLoader.h"

using Quillfen::SoundsManager;

namespace {
class SoundsTest : public CoreTest {
 protected:
  SoundsTest() { Engine::PreferenceStore::SetShared(&prefs); }
  Engine::PreferenceStore prefs;  // memory only
};
}  // namespace

TEST_F(SoundsTest, TheSwitchIsStoredAndSilencesTheClick) {
  Engine::TypeRegistry registry;
  registry.Register<SoundsManager>();
  Engine::RegisterAudioComponents(registry);
  Engine::SceneLoader(registry, QF_SOURCE_DIR "/assets")
      .LoadText(host, R"({"objects": [{"name": "Sounds", "components": [
                            {"type": "AudioSource"}, {"type": "SoundsManager", "clickClip": "sounds/click.wav"}]}]})",
                "sounds.json");
  auto* sounds = host.FindByPath("Sounds")[0]->GetComponent<SoundsManager>();

  SoundsManager::IsSoundOn(false);
  EXPECT_EQ(prefs.GetInt("sound", -1), 0);
  long before = Engine::AudioSource::TotalOneShots();
  sounds->PlayClick();
  EXPECT_EQ(Engine::AudioSource::TotalOneShots(), before);

  SoundsManager::IsSoundOn(true);
  EXPECT_EQ(prefs.GetInt("sound", -1), 1);
  EXPECT_TRUE(prefs.IsDirty()) << "written without an explicit save";
  sounds->PlayClick();
  sounds->PlayClick();
  EXPECT_EQ(Engine::AudioSource::TotalOneShots() - before, 2);
}
