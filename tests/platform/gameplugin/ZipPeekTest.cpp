// Reading an archive without unpacking it must see what unpacking it would write, and refuse
// what unpacking refuses: the importer decides from it that an import has nothing to do.
#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestArchives.h"
#include "platform/gameplugin/ImportFailure.h"
#include "platform/gameplugin/UniqueFd.h"
#include "platform/gameplugin/ZipExtractor.h"

namespace {

namespace fs = std::filesystem;
using QfTest::RawEntry;
using QfTest::ZipItem;

// The files written (with their bytes), or the refusal.
struct Seen {
  // Empty means the archive was accepted. After a refusal `files` stays empty, so a refused
  // archive compares by its message alone.
  std::string refusal;
  std::map<std::string, std::string> files;
};

// Both readers get these same limits, 1000 entries and 1 << 24 = 16777216 bytes. The cases below
// stay far under them, so the budget never causes the refusal.
void Limit(Engine::ExtractBudget& budget) {
  budget.maxEntries = 1000;
  budget.maxBytes = 1 << 24;
  budget.overBytesMessage = "too much";
}

Seen Extracted(const fs::path& archive, const fs::path& into) {
  Seen seen;
  fs::create_directories(into);
  Engine::UniqueFd in(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
  Engine::UniqueFd dir(::open(into.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  Engine::ExtractBudget budget;
  Limit(budget);
  try {
    Engine::ExtractZip(in.Get(), dir.Get(), budget);
  } catch (const Engine::ImportFailure& f) {
    seen.refusal = f.what();
    // Returns before the folder is walked: what an extraction wrote before it was refused is not
    // part of the comparison.
    return seen;
  }
  // Folders are skipped, so `Pack/sub/` leaves no key. Keys are relative to `into` with forward
  // slashes, the form the peeked names must have to compare equal.
  for (const auto& e : fs::recursive_directory_iterator(into))
    if (e.is_regular_file()) seen.files[e.path().lexically_relative(into).generic_string()] = QfTest::ReadBytes(e.path());
  return seen;
}

Seen Peeked(const fs::path& archive) {
  Seen seen;
  Engine::UniqueFd in(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
  Engine::ExtractBudget budget;
  Limit(budget);
  try {
    // The filter accepts every name because the loop below needs bytes for each listed file; `at`
    // throws if one has none, so a gap cannot pass as an empty file.
    Engine::ZipPeek peek = Engine::PeekZip(in.Get(), [](std::string_view) { return true; }, budget);
    for (const std::string& f : peek.files) seen.files[f] = peek.content.at(f);
  } catch (const Engine::ImportFailure& f) {
    seen.refusal = f.what();
  }
  return seen;
}

TEST(ZipPeek, SeesWhatExtractingWritesAndRefusesWhatItRefuses) {
  struct Case {
    const char* label;
    std::string zip;
  } cases[] = {
      {"nested folders, clutter and backslashes",
       QfTest::MakeZip({{"Pack/manifest.json", "{}"}, {"Pack/textures\\blocks\\a.png", "png"},
                        {"__MACOSX/Pack/._manifest.json", "fork"}, {"Pack/.DS_Store", "x"}, {"Pack/sub/", "", ZipItem::Type::Folder}})},
      {"stored and deflated", QfTest::MakeZip({{"a.txt", std::string(5000, 'a')}, {"b.bin", "b"}}, {true})},
      {"names from DOS", QfTest::RawZip({RawEntry{"caf\x82/x.json", "{}"}}, {true, false, 0x0014})},
      {"outside its folder", QfTest::MakeZip({{"../evil.txt", "x"}})},
      {"a link", QfTest::MakeZip({{"up", "", ZipItem::Type::Symlink, ".."}})},
      {"twice", QfTest::MakeZip({{"a.json", "1"}, {"a.json", "2"}})},
      {"a file and a folder", QfTest::MakeZip({{"a", "1"}, {"a/b", "2"}})},
      {"not a zip", "plain text"},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps the files of one archive out of the walk over the next.
    QfTest::TempDir tmp;
    const fs::path archive = tmp.Path() / "a.zip";
    QfTest::WriteBytes(archive, c.zip);
    const Seen extracted = Extracted(archive, tmp.Path() / "out");
    const Seen peeked = Peeked(archive);
    // The two results are held against each other, so the cases list no expected files or
    // messages.
    EXPECT_EQ(peeked.refusal, extracted.refusal) << c.label;
    EXPECT_EQ(peeked.files, extracted.files) << c.label;
  }
}

TEST(ZipPeek, AContentThatDoesNotMatchItsChecksumIsRefusedWhenRead) {
  std::string zip = QfTest::MakeZip({{"manifest.json", "{\"format_version\": 2}"}}, {true});
  // The search works because the entry is stored uncompressed, so its JSON stands verbatim in the
  // archive.
  const std::size_t data = zip.find("{\"format_version");
  ASSERT_NE(data, std::string::npos);
  // Index 3 of `{"format_version` is the letter o: 0x6F ^ 0x20 gives 0x4F, a capital O. The length
  // stays the same, so only the checksum can tell.
  zip[data + 3] ^= 0x20;  // a byte of the stored data
  QfTest::TempDir tmp;
  const fs::path archive = tmp.Path() / "a.zip";
  QfTest::WriteBytes(archive, zip);
  EXPECT_THAT(Peeked(archive).refusal, ::testing::HasSubstr("does not match its checksum"));
}

}  // namespace
