#include <gtest/gtest.h>

#include "platform/phrases/CsvReader.h"

using Engine::CsvPosition;
using Engine::CsvReader;
using Fields = std::vector<std::vector<std::string>>;

namespace {
Fields FieldsOf(const Engine::CsvDocument& doc) {
  Fields out;
  for (const auto& r : doc.records) out.push_back(r.fields);
  return out;
}
}  // namespace

TEST(PhrasesCsv, ReadsWhatRfc4180Allows) {
  struct Case {
    const char* name;
    std::string text;
    Fields expected;
  } cases[] = {
      {"plain", "key,English\nok,OK\n", {{"key", "English"}, {"ok", "OK"}}},
      {"no final line break", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"CRLF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"lone CR", "a,b\rc,d", {{"a", "b"}, {"c", "d"}}},
      {"byte-order mark", "\xEF\xBB\xBFkey,English\n", {{"key", "English"}}},
      {"quoted comma", "a,\"x, y\"\n", {{"a", "x, y"}}},
      {"doubled quotes", "a,\"say \"\"hi\"\"\"\n", {{"a", "say \"hi\""}}},
      {"quoted LF", "a,\"one\ntwo\"\n", {{"a", "one\ntwo"}}},
      {"quoted CRLF becomes LF", "a,\"one\r\ntwo\"\r\n", {{"a", "one\ntwo"}}},
      {"empty fields", "a,,\"\"\n", {{"a", "", ""}}},
      {"Cyrillic", "ok,Готово\n", {{"ok", "Готово"}}},
      {"blank line kept as a record", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
      {"empty text", "", {}},
  };
  for (const auto& c : cases) {
    auto doc = CsvReader::Parse(c.text);
    EXPECT_FALSE(doc.error) << c.name << ": " << doc.error->ToString();
    EXPECT_EQ(FieldsOf(doc), c.expected) << c.name;
  }
}

TEST(PhrasesCsv, FaultsNameTheirLineAndColumn) {
  struct Case {
    const char* name;
    std::string text;
    CsvPosition at;
    const char* fragment;
  } cases[] = {
      // The position of an unclosed quote is where it opened, however far the file goes on.
      {"unclosed quote", "key,English\nok,\"OK\nmore,lines\n", {2, 4}, "never closed"},
      {"quote inside an unquoted field", "key,English\nok,say \"hi\"\n", {2, 8}, "unquoted field"},
      {"text after a closing quote", "a,\"x\"y\n", {1, 6}, "closing quote"},
      // Columns count characters, so the Cyrillic word before the fault counts 6, not 12.
      {"invalid UTF-8", "a,привет\xFF\n", {1, 9}, "UTF-8"},
      {"overlong UTF-8", "\xC0\xAF", {1, 1}, "UTF-8"},
      {"surrogate in UTF-8", "a,\xED\xA0\x80", {1, 3}, "UTF-8"},
      // A quoted line break starts a new line for the positions after it.
      {"after a quoted line break", "a,\"x\ny\",b\"\n", {2, 5}, "unquoted field"},
      // The mark takes no column.
      {"after a byte-order mark", "\xEF\xBB\xBF\"a\"b", {1, 4}, "closing quote"},
  };
  for (const auto& c : cases) {
    auto doc = CsvReader::Parse(c.text);
    ASSERT_TRUE(doc.error) << c.name;
    EXPECT_EQ(doc.error->at.line, c.at.line) << c.name << ": " << doc.error->ToString();
    EXPECT_EQ(doc.error->at.column, c.at.column) << c.name << ": " << doc.error->ToString();
    EXPECT_NE(doc.error->message.find(c.fragment), std::string::npos) << c.name << ": " << doc.error->message;
  }
}

TEST(PhrasesCsv, RecordsKnowWhereTheirFieldsStartAndEnd) {
  auto doc = CsvReader::Parse("key,\"a\nb\",ж\nx,y\n");
  ASSERT_FALSE(doc.error);
  ASSERT_EQ(doc.records.size(), 2u);
  const auto& first = doc.records[0];
  EXPECT_EQ(first.starts, (std::vector<CsvPosition>{{1, 1}, {1, 5}, {2, 4}}));
  EXPECT_EQ(first.end, (CsvPosition{2, 5}));
  EXPECT_EQ(doc.records[1].starts[0], (CsvPosition{3, 1}));
  EXPECT_EQ((Engine::CsvError{{3, 7}, "bad"}).ToString(), "line 3, column 7: bad");
}

TEST(PhrasesCsv, BlankLinesAreMarkedButAQuotedEmptyFieldIsNot) {
  auto doc = CsvReader::Parse("a\n\n\"\"\n");
  ASSERT_EQ(doc.records.size(), 3u);
  EXPECT_FALSE(doc.records[0].IsBlank());
  EXPECT_TRUE(doc.records[1].IsBlank());
  EXPECT_FALSE(doc.records[2].IsBlank());
}
