// The zip reader on its own: every compression method the common tools write, names in the code
// pages of DOS and Windows, the limits, and archives that lie about their size.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestArchives.h"
#include "platform/gameplugin/ImportFailure.h"
#include "platform/gameplugin/UniqueFd.h"
#include "platform/gameplugin/ZipExtractor.h"
#include "platform/gameplugin/ZipNames.h"

namespace {

namespace fs = std::filesystem;
using QfTest::RawEntry;
using ::testing::HasSubstr;
using ::testing::Not;

// The seed fixes the output, because the standard defines what mt19937 yields, so a failing run
// can be repeated byte for byte. About one byte in seven is arbitrary and the rest are a, b or c,
// which gives the compressors both repetition and incompressible bytes to handle.
std::string Noise(unsigned seed, std::size_t size) {
  std::mt19937 random(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(random() % 7 == 0 ? random() : 'a' + random() % 3);
  return s;
}

// What one extraction left behind. The files are collected after a failure too, so a test can
// check that a refusal came before anything was written.
struct Outcome {
  bool ok = false;
  std::string message;
  std::map<std::string, std::string> files;  // path below the destination -> content
  std::vector<std::string> notices;
};

// Extracts `zip` into a fresh folder; `setup` adjusts the budget first.
Outcome Extract(const std::string& zip, const std::function<void(Engine::ExtractBudget&)>& setup = {}) {
  // Declared before the two descriptors, so it is destroyed after they are closed.
  QfTest::TempDir tmp;
  QfTest::WriteBytes(tmp.Path() / "in.zip", zip);
  fs::create_directories(tmp.Path() / "out");
  Engine::UniqueFd in(::open((tmp.Path() / "in.zip").c_str(), O_RDONLY | O_CLOEXEC));
  Engine::UniqueFd out(::open((tmp.Path() / "out").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // These defaults are roomy enough for the small archives here. Because setup runs after them, a
  // test overrides just the limit or locale it is about.
  Engine::ExtractBudget budget;
  budget.maxEntries = 1000;
  budget.maxBytes = 256 << 20;
  budget.overBytesMessage = "over the budget";
  budget.nameLocale = "C";
  if (setup) setup(budget);
  Outcome o;
  try {
    Engine::ExtractZip(in.Get(), out.Get(), budget);
    o.ok = true;
  } catch (const Engine::ImportFailure& e) {
    o.message = e.what();
  }
  for (const auto& e : fs::recursive_directory_iterator(tmp.Path() / "out"))
    if (e.is_regular_file()) o.files[e.path().lexically_relative(tmp.Path() / "out").string()] = QfTest::ReadBytes(e.path());
  // Copied out because the budget, which gathers the notices during extraction, ends with this
  // function.
  o.notices = budget.notices;
  return o;
}

// [methods] ----------------------------------------------------------------------------------

struct MethodRow {
  // Also serves as the test's name through the generator at the end of the suite, so it must be
  // unique and made of letters, digits and underscores.
  const char* label;
  // Called in the test body, so an archive entry is built only when its own test runs.
  std::function<RawEntry()> entry;
  std::string expected;  // the content; the extraction fails when `failure` is set
  std::string failure = {};
};

// googletest finds this operator when it prints a parameter; without it the output would be a dump
// of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const MethodRow& row) { return os << row.label; }

const std::string kText = Noise(1, 300'000);

class Methods : public ::testing::TestWithParam<MethodRow> {};

TEST_P(Methods, UnpackExactlyOrSayWhy) {
  const MethodRow& row = GetParam();
  Outcome o = Extract(QfTest::RawZip({row.entry()}, {}));
  if (row.failure.empty()) {
    ASSERT_TRUE(o.ok) << o.message;
    ASSERT_EQ(o.files.size(), 1u);
    // Compared inside EXPECT_TRUE rather than with EXPECT_EQ, so a mismatch does not print two
    // strings of 300,000 bytes.
    EXPECT_TRUE(o.files.begin()->second == row.expected) << "content differs";
  } else {
    EXPECT_FALSE(o.ok);
    EXPECT_THAT(o.message, HasSubstr(row.failure));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Zip, Methods,
    ::testing::Values(
        MethodRow{"Deflate", [] { return QfTest::Packed("a.json", kText, 8); }, kText},
        MethodRow{"Bzip2", [] { return QfTest::Packed("a.json", kText, 12); }, kText},
        MethodRow{"LzmaWithEndMarker", [] { return QfTest::Packed("a.json", kText, 14, true); }, kText},
        MethodRow{"LzmaWithoutEndMarker", [] { return QfTest::Packed("a.json", kText, 14, false); }, kText},
        MethodRow{"EmptyDeflatedEntryWithNoDataBytes",
                  [] {
                    RawEntry e("empty.txt", "");
                    // Even an empty deflate stream takes two bytes, so there is nothing here to
                    // hand to the decompressor. The row still expects success with one empty file,
                    // which means the size of zero has to be enough.
                    e.method = 8;
                    return e;
                  },
                  ""},
        MethodRow{"LocalHeaderWithZeroSizes",
                  [] {
                    RawEntry e = QfTest::Packed("a.json", kText, 8);
                    // Only the central directory still holds the real sizes and checksum, so the
                    // entry unpacks correctly only if the reader takes them from there.
                    e.zeroLocalSizes = true;
                    return e;
                  },
                  kText},
        MethodRow{"DamagedBzip2",
                  [] {
                    RawEntry e = QfTest::Packed("a.json", kText, 12);
                    // Flips four bits in the middle of the stream, past its header. The row asks
                    // only that the message quotes the entry's name, leaving the wording of the
                    // decoder's error open.
                    e.packed[e.packed.size() / 2] ^= 0x55;
                    return e;
                  },
                  "", "\"a.json\""},
        MethodRow{"LzmaClaimingAGiantDictionaryNeedsOnlyTheEntrysSize",
                  [] {
                    RawEntry e = QfTest::Packed("a.json", kText, 14, true);
                    // Zip's LZMA header is two version bytes, two bytes for the length of the
                    // properties, then the properties: one byte of coding parameters at offset 4
                    // and the dictionary size, little-endian, at offsets 5 to 8. Together with the
                    // next line this writes 0x7FFFFFFF. The content is 300,000 bytes, so no match
                    // can reach back further than that, and a smaller dictionary decodes it just
                    // as well.
                    e.packed[4 + 1] = e.packed[4 + 2] = e.packed[4 + 3] = '\xFF';
                    e.packed[4 + 4] = '\x7F';  // 2 GiB
                    return e;
                  },
                  kText},
        MethodRow{"UnknownMethod",
                  [] {
                    RawEntry e("a.json", "x");
                    e.method = 9;
                    // A method other than 0 takes its stored bytes from this field, so it is
                    // filled along with the method.
                    e.packed = "x";
                    return e;
                  },
                  "", "method 9"}),
    [](const auto& param) { return std::string(param.param.label); });

// The name goes unquoted into a shell command, so pass plain literals as the callers do. `command
// -v` is built into the shell and exits with 0 only when it finds the tool.
bool OnPath(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Archives as the tools write them, where the tools are installed.
TEST(ZipTools, Bzip2AndLzmaFromTheCommonToolsLandByteForByte) {
  QfTest::TempDir tmp;
  QfTest::WriteBytes(tmp.Path() / "src/textures/big.json", kText);
  QfTest::WriteBytes(tmp.Path() / "src/empty.txt", "");
  std::vector<std::pair<std::string, std::string>> made;  // label, command
  // Each command changes into src first, so entry names are relative to it, and writes its archive
  // to the folder above, so that `zip .` does not pack the archive into itself.
  if (OnPath("zip"))
    made.push_back({"zip -Z bzip2", "cd '" + (tmp.Path() / "src").string() + "' && zip -qr -Z bzip2 ../zip-bz2.zip ."});
  if (OnPath("python3")) {
    // The constant's name is used twice: as the compression argument and in the archive's file
    // name, which keeps the two archives apart.
    for (const char* m : {"ZIP_BZIP2", "ZIP_LZMA"})
      made.push_back({std::string("python3 zipfile ") + m,
                      "cd '" + (tmp.Path() / "src").string() + "' && python3 -c \"import zipfile,sys; "
                      "z=zipfile.ZipFile('../py-" + m + ".zip','w',zipfile." + m + "); "
                      "[z.write(p) for p in ('textures/big.json','empty.txt')]; z.close()\""});
  }
  if (made.empty()) GTEST_SKIP() << "neither zip nor python3 is installed";
  for (const auto& [label, command] : made) {
    ASSERT_EQ(std::system(command.c_str()), 0) << label;
  }
  // Looks at the top level alone, where the commands put their archives; src has no .zip extension
  // and is passed over. Extract works in a folder of its own, so its in.zip never turns up in this
  // loop.
  for (const auto& entry : fs::directory_iterator(tmp.Path()))
    if (entry.path().extension() == ".zip") {
      Outcome o = Extract(QfTest::ReadBytes(entry.path()));
      ASSERT_TRUE(o.ok) << entry.path().filename() << ": " << o.message;
      // Indexing the map adds an empty string for a missing path, which then differs from kText,
      // so an absent file fails here too. The empty file needs count() instead, since indexing
      // would make it look present.
      EXPECT_TRUE(o.files["textures/big.json"] == kText) << entry.path().filename();
      EXPECT_EQ(o.files.count("empty.txt"), 1u) << entry.path().filename();
    }
}

// [names] ------------------------------------------------------------------------------------

// "камень" and "блоки" in CP866, and "中文" and "纹理" in GBK.
const std::string kStoneCp866 = "\xAA\xA0\xAC\xA5\xAD\xEC";
// CP866 keeps а to п at 0xA0 to 0xAF, so 0xA1 is б and 0xAB is л. None of these four strings is
// valid UTF-8: the CP866 ones open with a continuation byte, and in the GBK ones a lead byte is
// followed by another lead byte. The reader therefore can't keep them as they are and has to
// choose a code page.
const std::string kBlocksCp866 = "\xA1\xAB\xAE\xAA\xA8";
const std::string kChineseGbk = "\xD6\xD0\xCE\xC4";
const std::string kTextureGbk = "\xCE\xC6\xC0\xED";

// As Windows Explorer writes: made on MS-DOS, no UTF-8 flag, names in the OEM code page.
std::string Explorer(std::vector<RawEntry> entries) {
  QfTest::RawZipOptions options;
  // The high byte 0 stands for MS-DOS and the low byte 20 for version 2.0 of the zip format.
  options.madeBy = 0x0014;
  return QfTest::RawZip(entries, options);
}

struct NameRow {
  const char* label;
  // Builds the whole archive rather than one entry, so a row can also choose the system it claims
  // to come from.
  std::function<std::string()> zip;
  std::string locale;
  std::string forced;
  // Compared with the keys of a std::map, so the order is by bytes: terrain_texture.json comes
  // before блоки, because t is 0x74 and Cyrillic letters in UTF-8 start at 0xD0.
  std::vector<std::string> paths;  // expected, sorted
  std::string notice;              // a fragment of the one notice; none when empty
};

std::ostream& operator<<(std::ostream& os, const NameRow& row) { return os << row.label; }

class Names : public ::testing::TestWithParam<NameRow> {};

TEST_P(Names, LandUnderTheNamesThePackUses) {
  const NameRow& row = GetParam();
  // Runs after Extract has set its own defaults, so the row's locale replaces "C".
  Outcome o = Extract(row.zip(), [&](Engine::ExtractBudget& b) {
    b.nameLocale = row.locale;
    b.nameEncoding = row.forced;
  });
  ASSERT_TRUE(o.ok) << o.message;
  std::vector<std::string> paths;
  for (const auto& [p, data] : o.files) paths.push_back(p);
  EXPECT_EQ(paths, row.paths);
  if (row.notice.empty()) {
    // front() is reached only when the check fails, as googletest evaluates the streamed part just
    // then; on an empty vector it would be undefined.
    EXPECT_TRUE(o.notices.empty()) << o.notices.front();
  } else {
    // Must be an ASSERT, since the next line indexes the vector.
    ASSERT_EQ(o.notices.size(), 1u);
    EXPECT_THAT(o.notices[0], HasSubstr(row.notice));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Zip, Names,
    ::testing::Values(
        // The JSON names the file without its extension, below a wrapper folder: CP866 is the
        // code page under which it resolves, whatever the locale says.
        NameRow{"Cp866FoundThroughTheJson",
                [] {
                  return Explorer({RawEntry("Pack/textures/" + kBlocksCp866 + "/" + kStoneCp866 + ".png", "png"),
                                   RawEntry("Pack/textures/terrain_texture.json",
                                            "{\"texture_data\": {\"stone\": {\"textures\": \"textures/блоки/камень\"}}}")});
                },
                "ja_JP.UTF-8", "",
                {"Pack/textures/terrain_texture.json", "Pack/textures/блоки/камень.png"},
                "CP866 (Cyrillic), under which the pack's files are where its JSON names them"},
        NameRow{"GbkFoundThroughEscapedJson",
                [] {
                  return Explorer({RawEntry("textures/" + kTextureGbk + "/" + kChineseGbk + ".png", "png"),
                                   RawEntry("item_texture.json", "{\"t\": \"textures/\\u7eb9\\u7406/\\u4e2d\\u6587\"}")});
                },
                "ru_RU.UTF-8", "", {"item_texture.json", "textures/纹理/中文.png"}, "CP936 (Simplified Chinese)"},
        NameRow{"NoReferencesSoTheLocaleDecides",
                [] { return Explorer({RawEntry("textures/" + kStoneCp866 + ".png", "png")}); }, "ru_RU.UTF-8", "",
                {"textures/камень.png"}, "CP866 (Cyrillic), as the system's language suggests"},
        NameRow{"NoReferencesAndNoLocaleIsCp437",
                [] { return Explorer({RawEntry("caf\x82.png", "png")}); }, "C", "", {"café.png"},
                "CP437 (DOS, English), the usual encoding"},
        NameRow{"ForcedEncodingWinsAndIsNotNoted",
                [] { return Explorer({RawEntry("textures/" + kStoneCp866 + ".png", "png")}); }, "C", "CP866",
                {"textures/камень.png"}, ""},
        // Finder and Info-ZIP on Unix store UTF-8 without the flag; a Windows tool may too.
        NameRow{"UnflaggedValidUtf8StaysUtf8EvenFromWindows",
                [] { return Explorer({RawEntry("textures/камень.png", "png")}); }, "C", "", {"textures/камень.png"}, ""},
        NameRow{"FinderStyleUtf8WithItsClutter",
                [] {
                  // The options are an end record, no zip64, and 3 (Unix) in the high byte of the
                  // maker field. Just one of the three entries is expected on disk: the __MACOSX
                  // copy and .DS_Store are left out, without a notice.
                  return QfTest::RawZip({RawEntry("Pack/камень.png", "png"), RawEntry("__MACOSX/Pack/._камень.png", "x"),
                                         RawEntry("Pack/.DS_Store", "x")},
                                        {true, false, 0x0315});
                },
                "C", "", {"Pack/камень.png"}, ""},
        NameRow{"FlaggedNamesAreNeverReinterpreted",
                [] {
                  // One archive mixes both kinds. The flagged name stays UTF-8 while the other is
                  // decoded as CP866 from the locale, so the choice of code page applies to the
                  // unflagged names alone.
                  return Explorer({RawEntry("textures/камень.png", "png", true),
                                   RawEntry("textures/" + kBlocksCp866 + ".png", "png")});
                },
                "ru_RU", "", {"textures/блоки.png", "textures/камень.png"}, "CP866"}),
    [](const auto& param) { return std::string(param.param.label); });

TEST(ZipNames, ControlCharactersAreRefusedByNameWhateverTheEncoding) {
  struct Case {
    const char* label;
    RawEntry entry;
  };
  // Every name starts with "bad", which the check on the quoted name relies on. C2 85 and C2 9F
  // are U+0085 and U+009F, the latter being the last C1 control. A letter that is also a hex digit
  // must not directly follow a \x escape, or it would become part of it.
  const Case cases[] = {
      {"C0", RawEntry("bad\x01name.png", "x", true)},
      {"DEL", RawEntry("bad\x7Fname.png", "x", true)},
      {"C1 as UTF-8", RawEntry("bad\xC2\x85name.png", "x", true)},
      {"C1 at the end", RawEntry("bad/x\xC2\x9F", "x", true)},
      {"C0 unflagged", RawEntry("bad\x1B[2Jname.png", "x")},
  };
  for (const Case& c : cases) {
    Outcome o = Extract(QfTest::RawZip({c.entry}));
    EXPECT_FALSE(o.ok) << c.label;
    EXPECT_THAT(o.message, HasSubstr("holds a control character")) << c.label;
    EXPECT_THAT(o.message, HasSubstr("\"bad")) << c.label << ": names the entry";
    // The last case holds ESC [2J, which clears a terminal. The message has to name the entry
    // without passing that byte on to whoever prints it.
    EXPECT_THAT(o.message, Not(HasSubstr("\x1B"))) << c.label;
  }
  // U+00A0 and beyond are ordinary characters.
  EXPECT_TRUE(Extract(QfTest::RawZip({RawEntry("caf\xC3\xA9\xC2\xA0.png", "x", true)})).ok);
}

// Bare numbers and lower case lead to one iconv name, and 936 leads to GBK. For Shift_JIS only the
// presence of a result is checked, so its exact spelling stays free. The region counts as well as
// the language: zh_TW gives CP950 where zh_CN gives GBK. iconvName is a C string, hence the STREQ
// checks, which compare text and not pointers.
TEST(ZipNames, EncodingsAreResolvedAsUsersSpellThem) {
  EXPECT_EQ(Engine::ZipNames::ResolveEncoding("866"), "CP866");
  EXPECT_EQ(Engine::ZipNames::ResolveEncoding("cp866"), "CP866");
  EXPECT_EQ(Engine::ZipNames::ResolveEncoding("936"), "GBK");
  EXPECT_TRUE(Engine::ZipNames::ResolveEncoding("Shift_JIS").has_value());
  EXPECT_FALSE(Engine::ZipNames::ResolveEncoding("no-such-encoding").has_value());
  EXPECT_FALSE(Engine::ZipNames::ResolveEncoding("").has_value());
  EXPECT_STREQ(Engine::ZipNames::SuggestedByLocale("zh_TW.UTF-8").iconvName, "CP950");
  EXPECT_STREQ(Engine::ZipNames::SuggestedByLocale("zh_CN").iconvName, "GBK");
  EXPECT_STREQ(Engine::ZipNames::SuggestedByLocale("uk_UA.UTF-8").iconvName, "CP866");
  EXPECT_STREQ(Engine::ZipNames::SuggestedByLocale("pl_PL").iconvName, "CP852");
  EXPECT_STREQ(Engine::ZipNames::SuggestedByLocale("en_US.UTF-8").iconvName, "CP437");
  EXPECT_STREQ(Engine::ZipNames::SuggestedByLocale("").iconvName, "CP437");
}

// [limits] -----------------------------------------------------------------------------------

TEST(ZipLimits, FreeSpaceAndTheBudgetAreCheckedBeforeWritingAndSayHowMuch) {
  // Three MiB of one letter deflate to a few KiB, so the limits below can only trip on the
  // unpacked size, not on the size of the archive.
  const std::string zip = QfTest::RawZip({QfTest::Packed("big.bin", std::string(3 << 20, 'x'), 8)});
  Outcome noRoom = Extract(zip, [](Engine::ExtractBudget& b) { b.freeBytes = 1 << 20; });
  EXPECT_FALSE(noRoom.ok);
  EXPECT_THAT(noRoom.message, HasSubstr("not enough free space on the game's disk"));
  EXPECT_THAT(noRoom.message, HasSubstr("needs 3.0 MiB, and 1.0 MiB are free"));
  EXPECT_TRUE(noRoom.files.empty()) << "refused before writing";

  Outcome overBudget = Extract(zip, [](Engine::ExtractBudget& b) { b.maxBytes = 2 << 20; });
  // Equality, not a fragment: the text that Extract put in the budget must come through unchanged.
  EXPECT_EQ(overBudget.message, "over the budget");
  EXPECT_TRUE(Extract(zip, [](Engine::ExtractBudget& b) { b.freeBytes = 3 << 20; }).ok) << "exactly enough";

}

// A file of `size` bytes on disk as a hole, ending in an end record that claims a central
// directory of almost all of it.
void SparseLie(const fs::path& file, std::uint64_t size, bool zip64) {
  std::string tail;
  // Appends the low bytes of v, least significant first, as zip stores its numbers: put(1000, 2)
  // adds E8 03.
  auto put = [&](std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) tail += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // The zip64 end record is 56 bytes, its locator 20 and the classic end record 22, so the tail is
  // 98 or 22 bytes. The directory is claimed to start at offset 0 and to fill the rest: for 2 GiB
  // that is 2147483648 - 22 = 2147483626 bytes. Without zip64 this must fit the 32-bit field, so
  // such a file has to stay below 4 GiB.
  const std::uint64_t tailSize = zip64 ? 56 + 20 + 22 : 22;
  const std::uint64_t directory = size - tailSize;
  if (zip64) {
    // 44 is the record's length without its signature and length field (56 - 12), and 45 is
    // version 4.5, the first with zip64. The next line gives both entry counts, then the
    // directory's size and offset.
    put(0x06064b50, 4); put(44, 8); put(45, 2); put(45, 2); put(0, 4); put(0, 4);
    put(1000, 8); put(1000, 8); put(directory, 8); put(0, 8);
    // The locator points at the zip64 record, which starts where the claimed directory ends, so
    // one value serves as both size and offset.
    put(0x07064b50, 4); put(0, 4); put(directory, 8); put(1, 4);
    // Counts of 0xFFFF and sizes of 0xFFFFFFFF tell a reader to take the real values from the
    // zip64 record.
    put(0x06054b50, 4); put(0, 2); put(0, 2); put(0xFFFF, 2); put(0xFFFF, 2); put(0xFFFFFFFF, 4); put(0xFFFFFFFF, 4); put(0, 2);
  } else {
    put(0x06054b50, 4); put(0, 2); put(0, 2); put(1000, 2); put(1000, 2); put(directory, 4); put(0, 4); put(0, 2);
  }
  Engine::UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  ASSERT_GE(fd.Get(), 0);
  // Growing the file this way leaves a hole that reads as zeros and takes next to no disk space,
  // so the claimed directory holds no valid entry header.
  ASSERT_EQ(::ftruncate(fd.Get(), static_cast<off_t>(size)), 0);
  ASSERT_EQ(::pwrite(fd.Get(), tail.data(), tail.size(), static_cast<off_t>(size - tail.size())),
            static_cast<ssize_t>(tail.size()));
}

// In a child, so that its peak memory is its own.
TEST(ZipLimits, AClaimedDirectoryOfGigabytesIsRefusedWithoutReadingIt) {
  struct Case {
    const char* label;
    std::uint64_t size;
    bool zip64;
  };
  for (const Case& c : {Case{"2 GiB", 2ull << 30, false}, Case{"3 GiB zip64", 3ull << 30, true}}) {
    QfTest::TempDir tmp;
    SparseLie(tmp.Path() / "lie.mcpack", c.size, c.zip64);
    int pipeFd[2];
    ASSERT_EQ(::pipe(pipeFd), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(pipeFd[0]);
      rusage before{};
      ::getrusage(RUSAGE_SELF, &before);
      Engine::UniqueFd in(::open((tmp.Path() / "lie.mcpack").c_str(), O_RDONLY | O_CLOEXEC));
      Engine::UniqueFd out(::open(tmp.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      Engine::ExtractBudget budget;
      // Both limits lie above what the archives claim (1000 entries, under 4 GiB), so the budget
      // can't be what refuses them.
      budget.maxEntries = 100'000;
      budget.maxBytes = 4ull << 30;
      // Stays in place if nothing is thrown, and then fails the parent's check for "damaged".
      std::string message = "accepted";
      const auto start = std::chrono::steady_clock::now();
      try {
        // Everything derived from std::exception is caught here, unlike in Extract, so that even a
        // failed allocation reaches the parent as text.
        Engine::ExtractZip(in.Get(), out.Get(), budget);
      } catch (const std::exception& e) {
        message = e.what();
      }
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      rusage after{};
      ::getrusage(RUSAGE_SELF, &after);
      // ru_maxrss is a high-water mark, in KiB on Linux, so the difference is how far the peak
      // rose during the call. The message goes last because it contains spaces. The child then
      // leaves through _exit, which skips destructors, so the temporary folder remains the
      // parent's to clean up.
      const std::string report = std::to_string(after.ru_maxrss - before.ru_maxrss) + " " + std::to_string(ms) + " " + message;
      (void)!::write(pipeFd[1], report.data(), report.size());
      ::_exit(0);
    }
    ::close(pipeFd[1]);
    // The parent has closed its own write end by now; otherwise the read loop would never see the
    // end of the pipe.
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFd[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    long growthKb = 0;
    double ms = 0;
    char message[400] = {};
    // All three fields must be present, so a child that died before reporting fails here. %399
    // leaves one byte of the buffer for the terminator.
    ASSERT_EQ(std::sscanf(report.c_str(), "%ld %lf %399[^\n]", &growthKb, &ms, message), 3) << report;
    // The limit is 64 MiB, far below the gigabytes the directory claims.
    EXPECT_LT(growthKb, 64 * 1024) << c.label << ": peak memory grew by " << growthKb << " KiB";
    EXPECT_THAT(std::string(message), HasSubstr("damaged")) << c.label;
    // The time is recorded in the test report but not checked, since it depends on the machine.
    RecordProperty(std::string("ms_") + (c.zip64 ? "zip64" : "plain"), std::to_string(ms));
  }
}

TEST(ZipLimits, Zip64RecordsThatLieOrSpanDisksSayWhatIsWrong) {
  const std::vector<RawEntry> entries{RawEntry("a.json", "{}"), RawEntry("b.json", "{}")};
  QfTest::RawZipOptions wraps{true, true};
  wraps.zip64Count = UINT64_MAX;  // passes any budget check that adds it to a count and wraps
  Outcome wrapped = Extract(QfTest::RawZip(entries, wraps));
  EXPECT_FALSE(wrapped.ok);
  EXPECT_THAT(wrapped.message, HasSubstr("claims 18446744073709551615 entries"));
  // libstdc++ words its error for an oversized vector as "vector::reserve", so this makes sure the
  // count was refused for what it is and not through a failed allocation.
  EXPECT_THAT(wrapped.message, Not(HasSubstr("reserve")));

  QfTest::RawZipOptions otherDisk{true, true};
  // Only the zip64 end record names disk 1, so the reader must look at the disk number there.
  otherDisk.zip64Disk = 1;
  EXPECT_THAT(Extract(QfTest::RawZip(entries, otherDisk)).message, HasSubstr("split over several files"));

  // A count over the budget but within what the directory can hold is the budget's refusal.
  Outcome many = Extract(QfTest::RawZip(entries, {true, true}), [](Engine::ExtractBudget& b) { b.maxEntries = 1; });
  EXPECT_THAT(many.message, HasSubstr("holds more than 1 files"));
  // The same entries pass with unaltered zip64 fields and the usual budget, so the refusals above
  // come from the one value each of them changes.
  EXPECT_TRUE(Extract(QfTest::RawZip(entries, {true, true})).ok);
}

TEST(ZipLimits, EntryCountsNeverWrapTheSharedBudget) {
  Engine::ExtractBudget budget;
  budget.maxEntries = 10;
  budget.SpendEntries(4, "file");
  // 4 + (2^64 - 2) wraps to 2, which a plain comparison of the sum with 10 would let through.
  EXPECT_THROW(budget.SpendEntries(UINT64_MAX - 1, "file"), Engine::ImportFailure);
  EXPECT_EQ(budget.entries.load(), 4u) << "a refused count is not spent";
  // 4 + 6 reaches the limit of 10 exactly and is allowed; one more entry is refused.
  budget.SpendEntries(6, "file");
  EXPECT_THROW(budget.SpendEntries(1, "file"), Engine::ImportFailure);
}

}  // namespace
