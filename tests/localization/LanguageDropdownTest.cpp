#include "LocalizationFixture.h"
#include "localization/LanguageDropdown.h"
#include "localization/TextLocalization.h"
#include "platform/widgets/Dropdown.h"

using Engine::SystemLanguage;
using Language::LanguageDropdown;
using Language::NowLanguage;

namespace {

class LanguageDropdownTest : public LocalizationTest {
 protected:
  // A dropdown with these authored options and a LanguageDropdown, through its first frame.
  LanguageDropdown* MakeDropdown(std::vector<std::string> authored = {}) {
    Engine::GameObject* go = host->CreateObject("languages", canvas);
    go->SetActive(false);
    dropdown = go->AddComponent<Engine::Dropdown>();
    dropdown->AddOptions(authored);
    auto* languages = go->AddComponent<LanguageDropdown>();
    go->SetActive(true);
    host->RunFrame();
    return languages;
  }
  std::vector<std::string> OptionTexts() const {
    std::vector<std::string> out;
    for (const auto& o : dropdown->options()) out.push_back(o.text);
    return out;
  }
  Engine::Dropdown* dropdown = nullptr;
};

}  // namespace

TEST_F(LanguageDropdownTest, KnowsNineNamesAndOffersThePossibleLanguagesInOrder) {
  auto* languages = MakeDropdown();
  const std::map<SystemLanguage, std::string> expected = {
      {SystemLanguage::English, "English"},     {SystemLanguage::Russian, "Русский"},
      {SystemLanguage::Portuguese, "Português"}, {SystemLanguage::Indonesian, "Bahasa Indonesia"},
      {SystemLanguage::French, "Français"},     {SystemLanguage::German, "Deutsch"},
      {SystemLanguage::Polish, "Polska"},       {SystemLanguage::Spanish, "Español"},
      {SystemLanguage::Italian, "Italiano"}};
  EXPECT_EQ(languages->DropdownItemsLocalization(), expected);
  EXPECT_EQ(OptionTexts(), (std::vector<std::string>{"English", "Русский", "Bahasa Indonesia"}));
  EXPECT_EQ(dropdown->value(), 0);
}

TEST_F(LanguageDropdownTest, MakingTheFirstDropdownDetectsAndStoresTheLanguageAndSelectsIt) {
  Engine::Application::Facts().systemLanguage = SystemLanguage::Indonesian;
  MakeDropdown();
  EXPECT_EQ(prefs.GetInt("Language"), 20);
  EXPECT_EQ(dropdown->value(), 2);
}

TEST_F(LanguageDropdownTest, PickingALanguageSetsNowLanguageAndEveryTextFollows) {
  Engine::GameObject* label = MakeTextObject("label", "authored");
  label->AddComponent<Language::TextLocalization>()->OnAwakeLocalizedTexts = {
      {SystemLanguage::English, "Hello"}, {SystemLanguage::Russian, "Привет"}};
  label->SetActive(true);
  MakeDropdown();
  int changes = 0;
  NowLanguage::Instance().OnLanguageChange.AddListener([&](SystemLanguage) { ++changes; });

  dropdown->SetValue(1);  // "Русский", as a tap on the option does
  EXPECT_EQ(NowLanguage::Instance().Language(), SystemLanguage::Russian);
  EXPECT_EQ(prefs.GetInt("Language"), 30);
  EXPECT_EQ(TextOf(label)->text(), "Привет");
  EXPECT_EQ(dropdown->value(), 1);
  EXPECT_EQ(changes, 1);  // the dropdown's own echo of the change changes nothing more
}

TEST_F(LanguageDropdownTest, FollowsNowLanguageWhenItChangesElsewhere) {
  MakeDropdown();
  NowLanguage::Instance().Language(SystemLanguage::Indonesian);
  EXPECT_EQ(dropdown->value(), 2);
}

TEST_F(LanguageDropdownTest, AuthoredOptionsStayInFrontAndPickingThemChangesNothing) {
  prefs.SetInt("Language", 30);
  MakeDropdown({"Choose…"});
  EXPECT_EQ(OptionTexts(), (std::vector<std::string>{"Choose…", "English", "Русский", "Bahasa Indonesia"}));
  EXPECT_EQ(dropdown->value(), 2);  // Russian, behind the authored option
  dropdown->SetValue(3);
  EXPECT_EQ(NowLanguage::Instance().Language(), SystemLanguage::Indonesian);
  dropdown->SetValue(0);
  EXPECT_EQ(NowLanguage::Instance().Language(), SystemLanguage::Indonesian);
}

TEST_F(LanguageDropdownTest, ADestroyedDropdownLetsGoOfNowLanguage) {
  auto* languages = MakeDropdown();
  size_t before = NowLanguage::Instance().OnLanguageChange.Count();
  host->DestroyImmediate(languages->gameObject());
  EXPECT_EQ(NowLanguage::Instance().OnLanguageChange.Count(), before - 1);
  NowLanguage::Instance().Language(SystemLanguage::Russian);
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}
