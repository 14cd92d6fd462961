// The level.dat reader on a document with every kind of value, and on damaged files of each
// sort a shared world may bring: each must fail with a reason, without reading past the end or
// allocating what the file only claims.
#include "platform/gameplugin/NbtReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestArchives.h"
#include "TestNbt.h"

namespace {

using Engine::NbtValue;
using ::testing::HasSubstr;
using QfTest::NbtWriter;

// Builds NBT documents in memory with NbtWriter and checks what Engine::ParseNbt makes of them,
// then does the same for ParseLevelDat, which adds a header, and ReadLevelDat, which starts from a
// path. The first test reads a sound document back value by value, and the others feed in
// documents that are wrong in one respect. A failed parse gives a false result and a reason in
// `error`, which is compared mostly by a fragment of its text.
TEST(NbtReader, ReadsEveryTypeInFileOrder) {
  NbtWriter w;
  // List writes only a header of type and count, so its elements must follow at once: "list"
  // announces two values of type 3, and the two Le calls supply 7 and 8 in four bytes each. The
  // contents of "ints" are given with an explicit length because they hold zero bytes.
  w.Begin("root")
      .Byte("b", -2)
      .Short("s", -300)
      .Int("i", 70000)
      .Long("l", -(1ll << 40))
      .Float("f", 0x3fc00000)               // 1.5f
      .Double("d", 0xc004000000000000ull)  // -2.5
      .String("name", "Мир")
      .Array("bytes", 7, 3, "abc")
      .Array("ints", 11, 1, std::string("\x01\x00\x00\x00", 4))
      .Array("longs", 12, 1, std::string(8, '\x02'))
      .List("list", 3, 2)
      .Le(7, 4)
      .Le(8, 4)
      .List("empty", 0, 0)
      .Begin("nested")
      .Begin("deeper")
      .Byte("on", 1)
      .End()
      .End()
      .End();
  std::string error, rootName;
  auto root = Engine::ParseNbt(w.Bytes(), error, &rootName);
  ASSERT_TRUE(root) << error;
  EXPECT_EQ(rootName, "root");
  std::vector<std::string> names;
  // ElementsAre checks the order and also that nothing is added or lost. "deeper" is absent since
  // only direct members are listed.
  for (const NbtValue& member : root->members) names.push_back(member.name);
  EXPECT_THAT(names, ::testing::ElementsAre("b", "s", "i", "l", "f", "d", "name", "bytes", "ints", "longs", "list",
                                            "empty", "nested"));
  EXPECT_EQ(root->Find("b")->integer, -2);
  EXPECT_EQ(root->Find("s")->integer, -300);
  EXPECT_EQ(root->Find("i")->integer, 70000);
  // This needs more than 32 bits, as 70000 needs more than 16 and -300 more than 8, so a value
  // read at too small a width would show.
  EXPECT_EQ(root->Find("l")->integer, -(1ll << 40));
  // 1.5 and -2.5 have exact binary forms, so comparing with == is sound here.
  EXPECT_EQ(root->Find("f")->real, 1.5);
  EXPECT_EQ(root->Find("d")->real, -2.5);
  EXPECT_EQ(root->Find("name")->bytes, "Мир");
  EXPECT_EQ(root->Find("bytes")->bytes, "abc");
  // Array contents stay as raw bytes: one long gives a size of 8, not 1.
  EXPECT_EQ(root->Find("longs")->bytes.size(), 8u);
  ASSERT_EQ(root->Find("list")->items.size(), 2u);
  EXPECT_EQ(root->Find("list")->items[1].integer, 8);
  EXPECT_TRUE(root->Find("empty")->items.empty());
  ASSERT_NE(root->Path({"nested", "deeper", "on"}), nullptr);
  EXPECT_EQ(root->Path({"nested", "deeper", "on"})->integer, 1);
  EXPECT_EQ(root->Path({"nested", "missing"}), nullptr);
  EXPECT_EQ(root->Path({"b", "x"}), nullptr) << "a number has no members";
}

TEST(NbtReader, DamagedDocumentsFailWithAReason) {
  // The smallest sound document, from which rows are made by dropping the last byte, the
  // compound's end, or adding one.
  const std::string valid = NbtWriter().Begin("").Byte("x", 1).End().Bytes();
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  };
  const Case cases[] = {
      {"empty", "", "cut short"},
      {"not a compound", NbtWriter().Byte("x", 1).Bytes(), "does not start with a compound"},
      {"cut short", valid.substr(0, valid.size() - 1), "cut short"},
      {"bytes after the end", valid + "x", "1 bytes after its end"},
      {"unknown type", NbtWriter().Begin("").Raw("\x0d\x01\x00x").End().Bytes(), "unknown type 13"},
      {"a name longer than the file", NbtWriter().Begin("").Raw("\x01\xff\xffx").Bytes(), "cut short"},
      {"negative array length", NbtWriter().Begin("").Array("a", 7, -1, "").End().Bytes(), "negative length"},
      // Claims two billion ints: refused before anything is allocated for them.
      {"array longer than the file", NbtWriter().Begin("").Array("a", 11, 0x7fffffff, "").End().Bytes(), "cut short"},
      {"list longer than the file", NbtWriter().Begin("").List("a", 10, 0x7fffffff).End().Bytes(), "cut short"},
      {"list of unknown type", NbtWriter().Begin("").List("a", 42, 1).End().Bytes(), "list of unknown type 42"},
      {"nesting past the limit", [] {
         // The outer compound and 100 inner ones are all closed again by 101 ends, so depth is the
         // only thing wrong.
         NbtWriter w;
         w.Begin("");
         for (int i = 0; i < 100; ++i) w.Begin("n");
         for (int i = 0; i < 101; ++i) w.End();
         return w.Bytes();
       }(), "nests more than 64 levels"},
      {"lists nested past the limit", [] {
         NbtWriter w;
         w.Begin("");
         w.List("l", 9, 1);
         // Each five-byte piece is a nameless list header: type 9, another list, and a count of 1.
         // The chain never ends properly, so the limit of 64 has to be reported before the data
         // runs out after 100.
         for (int i = 0; i < 100; ++i) w.Raw(std::string("\x09\x01\x00\x00\x00", 5));
         return w.Bytes();
       }(), "nests more than 64 levels"},
  };
  for (const Case& c : cases) {
    // A new string for each case, so a reason left by the previous one cannot pass for this one.
    std::string error;
    EXPECT_FALSE(Engine::ParseNbt(c.bytes, error)) << c.what;
    EXPECT_THAT(error, HasSubstr(c.error)) << c.what;
  }

  // Many small values: bounded by count, not only by bytes.
  NbtWriter many;
  // The 300,000 one-byte values are really there, so the length check has no objection and only
  // the limit of 200,000 values can refuse them.
  many.Begin("").List("l", 1, 300'000);
  many.Raw(std::string(300'000, '\x01')).End();
  std::string error;
  EXPECT_FALSE(Engine::ParseNbt(many.Bytes(), error));
  EXPECT_THAT(error, HasSubstr("more than 200000 values"));
}

TEST(NbtReader, LevelDatChecksItsHeaderAndFindsTheExperiment) {
  std::string error;
  auto level = Engine::ParseLevelDat(QfTest::LevelDatWithBetaApis(1), error);
  ASSERT_TRUE(level) << error;
  EXPECT_EQ(level->Path({"experiments", "gametest"})->integer, 1);
  EXPECT_EQ(level->Find("LevelName")->bytes, "Test World");

  const std::string good = QfTest::LevelDatWithBetaApis(0);
  std::string wrongLength = good;
  // Byte 4 is the low byte of the length in the eight-byte header, so the header now disagrees
  // with the data after it.
  wrongLength[4] = static_cast<char>(wrongLength[4] + 1);
  // Five bytes are fewer than the header takes. The last row keeps a correct header and length and
  // spoils only the document, so the fault is found by the NBT parser.
  const std::pair<std::string, const char*> bad[] = {
      {good.substr(0, 5), "too short for its header"},
      {wrongLength, "says it holds"},
      {good.substr(0, 8) + std::string(good.size() - 8, '\x0a'), "level.dat is damaged"},
  };
  for (const auto& [bytes, why] : bad) {
    EXPECT_FALSE(Engine::ParseLevelDat(bytes, error));
    EXPECT_THAT(error, HasSubstr(why));
  }

  QfTest::TempDir tmp;
  EXPECT_FALSE(Engine::ReadLevelDat(tmp.Path() / "level.dat", error));
  EXPECT_EQ(error, "level.dat is missing");
  // This creates a folder with the name level.dat, which exists but cannot be read as a file.
  std::filesystem::create_directories(tmp.Path() / "w" / "level.dat");
  EXPECT_FALSE(Engine::ReadLevelDat(tmp.Path() / "w" / "level.dat", error));
  EXPECT_EQ(error, "level.dat is not a file");
}

}  // namespace
