// The language rows agree with the data they name: the authored phrase table's columns, the
// system-language names, the pictures under assets/.
#include "localization/Languages.h"

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "platform/host/Host.h"
#include "platform/phrases/PhraseTable.h"

using namespace Language;

TEST(Languages, InterfaceLanguagesAreThePhraseTableColumnsInOrder) {
  Engine::Host host;
  Engine::PhraseTable table;
  std::string error;
  ASSERT_TRUE(table.LoadFile(QF_SOURCE_DIR "/assets/phrases.csv", &error)) << error;
  std::vector<std::string> columns;
  bool interfaceRowsFirst = true, seenOther = false;
  for (const LanguageInfo& info : KnownLanguages()) {
    if (info.IsInterfaceLanguage()) {
      columns.emplace_back(info.phraseColumn);
      interfaceRowsFirst = interfaceRowsFirst && !seenOther;
    } else {
      seenOther = true;
    }
  }
  EXPECT_EQ(columns, table.Languages());
  EXPECT_TRUE(interfaceRowsFirst) << "PossibleLanguages keeps the table's order, fallback first";
  EXPECT_EQ(KnownLanguages().front().systemLanguage, Engine::SystemLanguage::English);
}

TEST(Languages, EachRowIsOneLanguageWithItsOwnNameAndPicture) {
  std::set<Engine::SystemLanguage> seen;
  for (const LanguageInfo& info : KnownLanguages()) {
    SCOPED_TRACE(std::string(Engine::SystemLanguageName(info.systemLanguage)));
    EXPECT_TRUE(seen.insert(info.systemLanguage).second) << "one row per language";
    EXPECT_FALSE(info.displayName.empty());
    EXPECT_EQ(FindLanguage(info.systemLanguage), &info);
    if (info.IsInterfaceLanguage()) {
      EXPECT_EQ(info.phraseColumn, Engine::SystemLanguageName(info.systemLanguage));
      EXPECT_EQ(FindLanguageByColumn(info.phraseColumn), &info);
      EXPECT_TRUE(std::filesystem::exists(std::string(QF_SOURCE_DIR "/assets/") + std::string(info.picture)))
          << info.picture;
    }
  }
  EXPECT_EQ(FindLanguage(Engine::SystemLanguage::Hindi), nullptr);
  EXPECT_EQ(FindLanguageByColumn(""), nullptr);
}
