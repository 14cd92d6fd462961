#include "LocalizationFixture.h"
#include "localization/ImageLocalization.h"
#include "localization/TextLocalization.h"
#include "platform/widgets/Image.h"

using Engine::SystemLanguage;
using Language::LocalizedSprite;
using Language::LocalizedString;
using Language::NowLanguage;
using Language::TextLocalization;

namespace {

class TextLocalizationTest : public LocalizationTest {
 protected:
  // A text component with these strings, through its first frame.
  TextLocalization* MakeLocalized(std::vector<LocalizedString> texts, const std::string& authored = "authored") {
    Engine::GameObject* go = MakeTextObject("label", authored);
    auto* localization = go->AddComponent<TextLocalization>();
    localization->OnAwakeLocalizedTexts = std::move(texts);
    go->SetActive(true);
    host->RunFrame();
    return localization;
  }
  static Engine::GameObject* Go(TextLocalization* c) { return c->gameObject(); }
  float PreferredHeight(TextLocalization* c) { return TextOf(Go(c))->GetPreferredHeight(600); }
};

std::vector<LocalizedString> EnglishAndRussian() {
  return {{SystemLanguage::English, "Hello"}, {SystemLanguage::Russian, "Привет, это длинная строка, что переносится на вторую"}};
}

}  // namespace

TEST_F(TextLocalizationTest, ShowsTheCurrentLanguageElseEnglishElseKeepsItsTextAndAlwaysRefits) {
  NowLanguage::Instance().Language(SystemLanguage::Indonesian);
  auto* both = MakeLocalized(EnglishAndRussian());
  auto* russianOnly = MakeLocalized({{SystemLanguage::Russian, "Только русский"}});
  EXPECT_EQ(TextOf(Go(both))->text(), "Hello");
  EXPECT_EQ(TextOf(Go(russianOnly))->text(), "authored");
  for (auto* c : {both, russianOnly}) {
    EXPECT_NE(HeightOf(Go(c)), 999);
    EXPECT_FLOAT_EQ(HeightOf(Go(c)), PreferredHeight(c));
  }
}

TEST_F(TextLocalizationTest, FollowsEveryChangeOfNowLanguage) {
  auto* c = MakeLocalized(EnglishAndRussian());
  EXPECT_EQ(TextOf(Go(c))->text(), "Hello");
  float englishHeight = HeightOf(Go(c));
  NowLanguage::Instance().Language(SystemLanguage::Russian);
  EXPECT_EQ(TextOf(Go(c))->text(), "Привет, это длинная строка, что переносится на вторую");
  EXPECT_FLOAT_EQ(HeightOf(Go(c)), PreferredHeight(c));
  EXPECT_GT(HeightOf(Go(c)), englishHeight);  // the longer text wraps onto more lines
  NowLanguage::Instance().Language(SystemLanguage::Indonesian);
  EXPECT_EQ(TextOf(Go(c))->text(), "Hello");
}

TEST_F(TextLocalizationTest, SetLocalesReplacesAllStringsButShowsThemOnlyWhenAsked) {
  auto* c = MakeLocalized(EnglishAndRussian());
  c->SetLocales({});
  NowLanguage::Instance().Language(SystemLanguage::Russian);
  EXPECT_EQ(TextOf(Go(c))->text(), "Привет, это длинная строка, что переносится на вторую");  // the empty list changed nothing

  c->SetLocales({{SystemLanguage::English, "Bye"}});
  EXPECT_EQ(TextOf(Go(c))->text(), "Привет, это длинная строка, что переносится на вторую");
  c->SetTextToActualLanguage();
  EXPECT_EQ(TextOf(Go(c))->text(), "Bye");  // the Russian string went with the old list
}

TEST_F(TextLocalizationTest, AutomaticFontSizingKeepsTheHeight) {
  Engine::GameObject* go = MakeTextObject("label", "x");
  TextOf(go)->SetAutoSize(true);
  go->AddComponent<TextLocalization>()->OnAwakeLocalizedTexts = EnglishAndRussian();
  go->SetActive(true);
  host->RunFrame();
  EXPECT_EQ(TextOf(go)->text(), "Hello");
  EXPECT_EQ(HeightOf(go), 999);
}

TEST_F(TextLocalizationTest, ALanguageListedTwiceIsReportedOnceAndTheFirstWins) {
  auto* c = MakeLocalized({{SystemLanguage::English, "first"}, {SystemLanguage::English, "second"},
                           {SystemLanguage::Russian, "один"}, {SystemLanguage::Russian, "два"}});
  EXPECT_EQ(TextOf(Go(c))->text(), "first");
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("more than one string for English, Russian"));
  NowLanguage::Instance().Language(SystemLanguage::Russian);
  EXPECT_EQ(TextOf(Go(c))->text(), "один");
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
}

TEST_F(TextLocalizationTest, ADestroyedComponentNoLongerListens) {
  auto* c = MakeLocalized(EnglishAndRussian());
  size_t before = NowLanguage::Instance().OnLanguageChange.Count();
  host->DestroyImmediate(Go(c));
  EXPECT_EQ(NowLanguage::Instance().OnLanguageChange.Count(), before - 1);
  NowLanguage::Instance().Language(SystemLanguage::Russian);
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(LocalizationTest, ImageLocalizationShowsTheCurrentLanguageElseEnglish) {
  Engine::GameObject* go = host->CreateObject("flag", canvas);
  go->SetActive(false);
  auto* image = go->AddComponent<Engine::Image>();
  auto* localization = go->AddComponent<Language::ImageLocalization>();
  localization->localizedImages = {{SystemLanguage::English, {"flag_en.png"}}, {SystemLanguage::Russian, {"flag_ru.png"}}};
  NowLanguage::Instance().Language(SystemLanguage::Indonesian);
  go->SetActive(true);
  host->RunFrame();
  EXPECT_EQ(image->sprite().path, "flag_en.png");
  NowLanguage::Instance().Language(SystemLanguage::Russian);
  EXPECT_EQ(image->sprite().path, "flag_ru.png");
  NowLanguage::Instance().Language(SystemLanguage::English);
  EXPECT_EQ(image->sprite().path, "flag_en.png");
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
}

TEST_F(LocalizationTest, ImageLocalizationAuthoringFaultsAreReportedOnceEach) {
  Engine::GameObject* go = host->CreateObject("flag", canvas);
  go->SetActive(false);
  auto* image = go->AddComponent<Engine::Image>();
  image->SetSprite({"authored.png"});
  go->AddComponent<Language::ImageLocalization>()->localizedImages = {
      {SystemLanguage::Russian, {"ru_first.png"}}, {SystemLanguage::Russian, {"ru_second.png"}}};
  go->SetActive(true);
  host->RunFrame();
  // English now: neither English nor the current language has a picture.
  EXPECT_EQ(image->sprite().path, "authored.png");
  NowLanguage::Instance().Language(SystemLanguage::Indonesian);
  EXPECT_EQ(image->sprite().path, "authored.png");
  NowLanguage::Instance().Language(SystemLanguage::Russian);
  EXPECT_EQ(image->sprite().path, "ru_first.png");
  auto warnings = log.Messages(Engine::LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("more than one picture for Russian"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("no picture for English; the picture stays"), std::string::npos) << warnings[1];
}
