#include "LocalizationFixture.h"

using Engine::SystemLanguage;
using Language::NowLanguage;

TEST_F(LocalizationTest, NowLanguageFirstRunFollowsTheDeviceWhenSupported) {
  struct Case {
    SystemLanguage device;
    SystemLanguage expected;
  } cases[] = {
      {SystemLanguage::Indonesian, SystemLanguage::Indonesian},
      {SystemLanguage::Russian, SystemLanguage::Russian},
      {SystemLanguage::English, SystemLanguage::English},
      {SystemLanguage::German, SystemLanguage::English},
      {SystemLanguage::Unknown, SystemLanguage::English},
  };
  for (const auto& c : cases) {
    prefs.DeleteAll();
    Engine::Host fresh;  // a fresh process: the language is chosen again
    Engine::PreferenceStore::SetShared(&prefs);
    Engine::Application::Facts().systemLanguage = c.device;
    EXPECT_EQ(NowLanguage::Instance().Language(), c.expected) << Engine::SystemLanguageName(c.device);
    // Stored as soon as it is made, not at the next change.
    EXPECT_EQ(prefs.GetInt("Language", -1), static_cast<int>(c.expected)) << Engine::SystemLanguageName(c.device);
  }
}

TEST_F(LocalizationTest, NowLanguageStartsFromTheStoredValueWhateverTheDevice) {
  struct Case {
    const char* name;
    int stored;
    SystemLanguage expected;
  } cases[] = {
      {"Russian stored", 30, SystemLanguage::Russian},
      {"Indonesian stored", 20, SystemLanguage::Indonesian},
      {"German stored", 15, SystemLanguage::English},
      {"nonsense stored", 12345, SystemLanguage::English},
  };
  Engine::Application::Facts().systemLanguage = SystemLanguage::Indonesian;
  for (const auto& c : cases) {
    Engine::Host fresh;  // a fresh process: the language is chosen again
    Engine::PreferenceStore::SetShared(&prefs);
    prefs.SetInt("Language", c.stored);
    EXPECT_EQ(NowLanguage::Instance().Language(), c.expected) << c.name;
    EXPECT_EQ(prefs.GetInt("Language"), static_cast<int>(c.expected)) << c.name;  // written back
  }
  // A value of the wrong type counts as unsupported, not as missing.
  Engine::Host fresh;
  Engine::PreferenceStore::SetShared(&prefs);
  prefs.SetString("Language", "Russian");
  EXPECT_EQ(NowLanguage::Instance().Language(), SystemLanguage::English);
}

TEST_F(LocalizationTest, NowLanguageSetterStoresThenCallsListenersInOrderAndIgnoresTheSameValue) {
  NowLanguage& now = NowLanguage::Instance();
  EXPECT_EQ(now.PossibleLanguages,
            (std::vector<SystemLanguage>{SystemLanguage::English, SystemLanguage::Russian, SystemLanguage::Indonesian}));
  std::vector<std::string> calls;
  now.OnLanguageChange.AddListener([&](SystemLanguage l) {
    calls.push_back("first " + std::string(Engine::SystemLanguageName(l)) + " stored " +
                    std::to_string(prefs.GetInt("Language")));
  });
  now.OnLanguageChange.AddListener([&](SystemLanguage) { calls.push_back("second"); });

  now.Language(SystemLanguage::Russian);
  EXPECT_EQ(calls, (std::vector<std::string>{"first Russian stored 30", "second"}));

  calls.clear();
  prefs.DeleteAll();
  now.Language(SystemLanguage::Russian);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(prefs.HasKey("Language"));
}
