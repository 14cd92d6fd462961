#include <filesystem>
#include <fstream>

#include <optional>

#include <gtest/gtest.h>

#include "platform/host/Application.h"
#include "platform/host/Host.h"
#include "platform/host/Log.h"
#include "platform/phrases/LocalizedPhraseComponent.h"
#include "platform/phrases/PhraseTable.h"
#include "platform/prefs/PreferenceStore.h"

using Engine::PhraseTable;
using Engine::SystemLanguage;

namespace {

const char* kTable =
    "key,English,Russian,Indonesian\n"
    "ok,OK,Готово,Oke\n"
    "only_en,Only English,,\n"
    "ru_only,,Только русский,\n";

// Records every refresh it gets, as "language:text" or "none".
class Probe : public Engine::LocalizedPhraseComponent {
 public:
  std::vector<std::string> seen;
  std::vector<std::string>* journal = nullptr;  // shared by several probes, to see their order

 protected:
  void OnRefresh(const std::optional<Engine::PhraseTranslation>& t) override {
    seen.push_back(t ? t->language + ":" + t->text : "none");
    if (journal) journal->push_back(phraseName);
  }
};

class PhrasesTable : public ::testing::Test {
 protected:
  PhrasesTable() { Restart(); }
  // A fresh host, as a new process starts: an empty table, reading the same preferences.
  void Restart() {
    host.reset();
    host.emplace();
    Engine::PreferenceStore::SetShared(&prefs);
  }
  static PhraseTable& table() { return PhraseTable::Shared(); }
  void Load(const char* text = kTable) {
    std::string error;
    ASSERT_TRUE(table().LoadText(text, "phrases.csv", &error)) << error;
  }
  Probe* MakeProbe(const std::string& phrase, bool active = true) {
    Engine::GameObject* go = Engine::GameObject::Create("probe");
    go->SetActive(false);
    auto* probe = go->AddComponent<Probe>();
    probe->phraseName = phrase;
    go->SetActive(active);
    return probe;
  }

  Engine::LogCapture log;
  Engine::PreferenceStore prefs;  // memory only
  std::optional<Engine::Host> host;
};

}  // namespace

TEST_F(PhrasesTable, LooksUpTheCurrentLanguageThenEnglish) {
  Load();
  ASSERT_TRUE(table().SetCurrentLanguage("Russian"));
  struct Case {
    const char* phrase;
    std::optional<std::string> expected;
  } cases[] = {
      {"ok", "Russian:Готово"},
      {"only_en", "English:Only English"},  // an empty cell falls back to English
      {"ru_only", "Russian:Только русский"},
      {"missing", std::nullopt},
  };
  for (const auto& c : cases) {
    auto t = table().GetTranslation(c.phrase);
    std::optional<std::string> got;
    if (t) got = t->language + ":" + t->text;
    EXPECT_EQ(got, c.expected) << c.phrase;
  }
  table().SetCurrentLanguage("Indonesian");
  EXPECT_FALSE(table().GetTranslation("ru_only"));  // neither Indonesian nor English has it
  EXPECT_EQ(table().GetText("ru_only", "fallback"), "fallback");
  EXPECT_EQ(table().GetText("ok"), "Oke");
}

TEST_F(PhrasesTable, BadFilesAreRefusedWithFileLineAndColumnAndTheTableIsKept) {
  Load();
  table().SetCurrentLanguage("Russian");
  struct Case {
    const char* name;
    std::string text;
    const char* expected;
  } cases[] = {
      {"empty file", "", "phrases.csv: line 1, column 1: the header must start with \"key\""},
      {"missing header", "ok,OK,Готово\n", "phrases.csv: line 1, column 1: the header must start with \"key\""},
      {"no languages", "key\nok\n", "line 1, column 4: the header names no language"},
      {"repeated language", "key,English,English\n", "line 1, column 13: the language \"English\" appears twice"},
      {"empty language", "key,English,\n", "line 1, column 13: an empty language name"},
      {"too many fields", "key,English\nok,OK,extra\n", "line 2, column 7: expected 2 fields, as in the header, but found 3"},
      {"too few fields", "key,English,Russian\nok,OK\n", "line 2, column 6: expected 3 fields, as in the header, but found 2"},
      {"empty phrase name", "key,English\n,OK\n", "line 2, column 1: an empty phrase name"},
      {"repeated phrase", "key,English\nok,OK\n\nok,Fine\n", "line 4, column 1: the phrase \"ok\" is already defined on line 2"},
      {"CSV syntax", "key,English\nok,\"OK\n", "line 2, column 4: a quote that is never closed"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(table().LoadText(c.text, "phrases.csv", &error)) << c.name;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
  }
  EXPECT_EQ(table().CurrentLanguage(), "Russian");
  EXPECT_EQ(table().GetText("ok"), "Готово");
}

TEST_F(PhrasesTable, ByteOrderMarkCrlfAndBlankLinesLoad) {
  Load("\xEF\xBB\xBFkey,English,Russian\r\n\r\nhello,\"Hello,\r\nworld\",\"Привет, \"\"мир\"\"\"\r\n");
  EXPECT_EQ(table().Languages(), (std::vector<std::string>{"English", "Russian"}));
  EXPECT_EQ(table().GetText("hello"), "Hello,\nworld");
  table().SetCurrentLanguage("Russian");
  EXPECT_EQ(table().GetText("hello"), "Привет, \"мир\"");
}

TEST_F(PhrasesTable, LoadSharedReadsTheFileAndReportsOneErrorWhenItCannot) {
  auto dir = std::filesystem::temp_directory_path() / ("qf-phrases-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "phrases.csv") << kTable;
  EXPECT_TRUE(PhraseTable::LoadShared((dir / "phrases.csv").string()));
  EXPECT_EQ(table().PhraseCount(), 3u);
  EXPECT_FALSE(PhraseTable::LoadShared((dir / "missing.csv").string()));
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("missing.csv"));
  EXPECT_EQ(table().PhraseCount(), 3u);
  std::filesystem::remove_all(dir);
}

TEST_F(PhrasesTable, StartsInTheRememberedThenTheDeviceLanguageThenEnglish) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    SystemLanguage device;
    const char* expected;
  } cases[] = {
      {"first start, Indonesian device", std::nullopt, SystemLanguage::Indonesian, "Indonesian"},
      {"first start, Russian device", std::nullopt, SystemLanguage::Russian, "Russian"},
      {"first start, German device", std::nullopt, SystemLanguage::German, "English"},
      {"remembered choice wins", "Russian", SystemLanguage::Indonesian, "Russian"},
      {"a remembered name the table lacks", "Klingon", SystemLanguage::Indonesian, "Indonesian"},
  };
  for (const auto& c : cases) {
    Restart();
    prefs.DeleteAll();
    if (c.stored) prefs.SetString("phrases.currentLanguage", *c.stored);
    Engine::Application::Facts().systemLanguage = c.device;
    Load();
    EXPECT_EQ(table().CurrentLanguage(), c.expected) << c.name;
    // The starting choice is not a choice of the user's: nothing new is stored.
    EXPECT_EQ(prefs.HasKey("phrases.currentLanguage"), c.stored.has_value()) << c.name;
  }
}

TEST_F(PhrasesTable, SettingsCanTurnRememberingAndDeviceDetectionOff) {
  PhraseTable::Settings settings;
  settings.rememberLanguage = false;
  settings.startInDeviceLanguage = false;
  settings.startLanguage = "Russian";
  table().SetSettings(settings);
  prefs.SetString("phrases.currentLanguage", "Indonesian");
  Engine::Application::Facts().systemLanguage = SystemLanguage::Indonesian;
  Load();
  EXPECT_EQ(table().CurrentLanguage(), "Russian");
  table().SetCurrentLanguage("English");
  EXPECT_EQ(prefs.GetString("phrases.currentLanguage"), "Indonesian");
}

TEST_F(PhrasesTable, AChosenLanguageIsRememberedAndSurvivesARestart) {
  Load();
  table().SetCurrentLanguage("Indonesian");
  EXPECT_EQ(prefs.GetString("phrases.currentLanguage"), "Indonesian");
  Restart();
  Engine::Application::Facts().systemLanguage = SystemLanguage::Russian;
  Load();
  EXPECT_EQ(table().CurrentLanguage(), "Indonesian");
}

TEST_F(PhrasesTable, ReloadingKeepsTheCurrentLanguageWhileTheTableHasIt) {
  Load();
  table().SetCurrentLanguage("Russian");
  Load("key,English,Russian\nok,OK,Хорошо\n");
  EXPECT_EQ(table().CurrentLanguage(), "Russian");
  Load("key,English\nok,OK\n");
  EXPECT_EQ(table().CurrentLanguage(), "English");
}

TEST_F(PhrasesTable, SameLanguageIsIgnoredAndAnUnknownOneRefused) {
  Load();
  Probe* probe = MakeProbe("ok");
  prefs.DeleteAll();
  EXPECT_TRUE(table().SetCurrentLanguage("English"));
  EXPECT_EQ(probe->seen.size(), 1u);
  EXPECT_FALSE(prefs.HasKey("phrases.currentLanguage"));

  EXPECT_FALSE(table().SetCurrentLanguage("German"));
  EXPECT_EQ(table().CurrentLanguage(), "English");
  EXPECT_EQ(probe->seen.size(), 1u);
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("no language \"German\""));
}

TEST_F(PhrasesTable, ComponentsRefreshWhenEnabledAndAfterEachChangeWhileEnabled) {
  Load();
  Probe* probe = MakeProbe("ok");
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"English:OK"}));
  table().SetCurrentLanguage("Russian");
  EXPECT_EQ(probe->seen.back(), "Russian:Готово");

  probe->SetEnabled(false);
  table().SetCurrentLanguage("Indonesian");
  EXPECT_EQ(probe->seen.size(), 2u);
  probe->RefreshNow();  // works whether enabled or not
  EXPECT_EQ(probe->seen.back(), "Indonesian:Oke");

  probe->SetEnabled(true);  // enabling refreshes once
  EXPECT_EQ(probe->seen.size(), 4u);
  Load("key,English,Indonesian\nok,OK,Baik\n");  // a new table refreshes too
  EXPECT_EQ(probe->seen.back(), "Indonesian:Baik");
}

TEST_F(PhrasesTable, ComponentsRefreshInTheOrderTheyWereEnabledAndDestroyedOnesDropOut) {
  Load();
  std::vector<std::string> journal;
  Probe* a = MakeProbe("ok");
  Probe* b = MakeProbe("missing");
  Probe* c = MakeProbe("only_en");
  Probe* inactive = MakeProbe("ru_only", false);
  for (Probe* p : {a, b, c}) p->journal = &journal;
  EXPECT_EQ(b->seen, (std::vector<std::string>{"none"}));

  table().SetCurrentLanguage("Russian");
  EXPECT_EQ(journal, (std::vector<std::string>{"ok", "missing", "only_en"}));
  journal.clear();
  b->SetEnabled(false);
  b->SetEnabled(true);  // now enlisted last
  host->DestroyImmediate(a->gameObject());
  table().SetCurrentLanguage("Indonesian");
  EXPECT_EQ(journal, (std::vector<std::string>{"missing", "only_en", "missing"}));
  EXPECT_TRUE(inactive->seen.empty());
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

TEST(PhraseTableShared, EachHostStartsWithAnEmptyTableAndItsOwnLanguage) {
  Engine::Host first;
  Engine::PreferenceStore prefs;  // memory only
  Engine::PreferenceStore::SetShared(&prefs);
  ASSERT_TRUE(Engine::PhraseTable::Shared().LoadText("key,English,Russian\nhello,Hello,Привет\n", "first.csv"));
  ASSERT_TRUE(Engine::PhraseTable::Shared().SetCurrentLanguage("Russian"));
  {
    Engine::Host second;
    EXPECT_TRUE(Engine::PhraseTable::Shared().PhraseNames().empty()) << "a fresh host is a fresh process";
    EXPECT_NE(Engine::PhraseTable::Shared().CurrentLanguage(), "Russian");
  }
  EXPECT_EQ(Engine::PhraseTable::Shared().CurrentLanguage(), "Russian");
  EXPECT_EQ(Engine::PhraseTable::Shared().PhraseNames(), std::vector<std::string>{"hello"});
}
