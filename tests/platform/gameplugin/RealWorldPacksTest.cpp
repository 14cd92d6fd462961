// Packs as players share them: names in every language, with and without the zip's UTF-8 flag,
// two packs in one .mcpack, unpacked folders, packs for a newer game, OS clutter. Each row must
// land byte for byte where the game looks, whatever the process's locale.
#include <clocale>
#include <functional>
#include <map>
#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestArchives.h"
#include "platform/gameplugin/PackImporter.h"

namespace {

namespace fs = std::filesystem;
using QfTest::RawEntry;
using QfTest::ZipItem;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

struct PackFile {
  std::string path;
  std::string data;
};
using Files = std::vector<PackFile>;

std::string Binary(unsigned seed, std::size_t size) {
  std::mt19937 random(seed);
  std::string data(size, '\0');
  for (char& c : data) c = static_cast<char>(random());
  return data;
}

Files Pack(const std::string& name, const std::string& type = "resources", const std::string& minEngine = "[1, 20, 0]") {
  QfTest::ManifestFields f;
  f.name = name;
  f.moduleType = type;
  f.minEngine = minEngine;
  return {{"manifest.json", QfTest::Manifest(f)},
          {"pack_icon.png", Binary(static_cast<unsigned>(name.size()), 5000)},
          {"textures/blocks/stone.png", Binary(7, 70'000)}};
}

Files Under(const std::string& prefix, Files files) {
  for (PackFile& f : files) f.path = prefix + f.path;
  return files;
}

Files Plus(Files a, const Files& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string Zip(const Files& files) {
  std::vector<ZipItem> items;
  for (const PackFile& f : files) items.push_back({f.path, f.data});
  return QfTest::MakeZip(items);
}

std::string RawZip(const Files& files, bool utf8Flag, std::uint16_t madeBy = 0x0314) {
  std::vector<RawEntry> entries;
  for (const PackFile& f : files) entries.emplace_back(f.path, f.data, utf8Flag);
  QfTest::RawZipOptions options;
  options.madeBy = madeBy;
  return QfTest::RawZip(entries, options);
}

std::vector<std::pair<std::string, std::uint32_t>> Digests(Files files) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  for (const PackFile& f : files) out.emplace_back(f.path, QfTest::Digest(f.data));
  std::sort(out.begin(), out.end());
  return out;
}

struct Row {
  Row(std::string label_, std::function<fs::path(const fs::path&)> input_, std::map<std::string, std::vector<PackFile>> expected_,
      std::string message_)
      : label(std::move(label_)), input(std::move(input_)), expected(std::move(expected_)), message(std::move(message_)) {}
  std::string label;
  // Writes the input below `dir` and returns its path.
  std::function<fs::path(const fs::path& dir)> input;
  std::map<std::string, Files> expected;  // folder below com.mojang -> what it must hold
  std::string message;                    // a fragment of the result's message
  std::vector<std::string> warnings;
  std::optional<Engine::PackVersion> gameVersion;
  bool ok = true;
};

std::ostream& operator<<(std::ostream& os, const Row& row) { return os << row.label; }

std::function<fs::path(const fs::path&)> FileOf(const std::string& name, std::function<std::string()> bytes) {
  return [name, bytes](const fs::path& dir) {
    QfTest::WriteBytes(dir / name, bytes());
    return dir / name;
  };
}

std::function<fs::path(const fs::path&)> FolderOf(const std::string& name, Files files) {
  return [name, files](const fs::path& dir) {
    for (const PackFile& f : files) QfTest::WriteBytes(dir / name / f.path, f.data);
    return dir / name;
  };
}

const Files kNamed = Plus(Pack("Камни"), {{"textures/блоки/камень.png", Binary(1, 3000)},
                                          {"texts/日本語.lang", "pack.name=石\n"},
                                          {"sounds/ça va.ogg", Binary(2, 900)}});
// CP437 bytes: 0x82 is é, 0x9A is Ü, 0xE1 is ß, 0x9B is ¢ (ø in CP850). The pack's JSON names
// the picture, which decides the code page whatever the locale.
const Files kOldZip = Plus(Pack("Old Zip"), {{"textures/item_texture.json", "{\"t\": \"textures/caf\xC3\xA9\xC2\xA2\"}"}});
const Files kCp437Stored = Plus(kOldZip, {{"textures/caf\x82\x9B.png", Binary(3, 400)},
                                          {"\x9A" "ber/Stra\xE1" "e.json", "{}"}});
const Files kCp437Read = Plus(kOldZip, {{"textures/caf\xC3\xA9\xC2\xA2.png", Binary(3, 400)},
                                        {"\xC3\x9C" "ber/Stra\xC3\x9F" "e.json", "{}"}});
// "\xC3\xA9" is valid UTF-8 (é), though also two CP437 characters: valid UTF-8 is kept.
const Files kUtf8FromWindows = Plus(kOldZip, {{"textures/\xC3\xA9.png", Binary(4, 300)}});
const Files kBehaviour = Plus(Pack("Fire BP", "data"), {{"scripts/main.js", "console.log('hi');\n"}});
const Files kResources = Pack("Fire RP");
const Files kFuture = Pack("Future Blocks", "resources", "[1, 30, 0]");
const Files kLanterns = Pack("Lanterns");

std::vector<Row> Rows() {
  std::vector<Row> rows;
  rows.push_back({"Utf8FlaggedNames", FileOf("Камни.mcpack", [] { return RawZip(kNamed, true); }),
                  {{"resource_packs/Камни", kNamed}}, "Installed \"Камни\" 1.0.0"});
  Row cp437{"UnflaggedNamesInTheCodePageTheirJsonUses", FileOf("old.mcpack", [] { return RawZip(kCp437Stored, false, 0x0014); }),
             {{"resource_packs/Old Zip", kCp437Read}}, "Installed \"Old Zip\""};
  cp437.warnings = {"The file's names do not say their encoding; they were read as CP437 (DOS, English), under "
                    "which the pack's files are where its JSON names them"};
  rows.push_back(cp437);
  // Finder's Compress and Info-ZIP store the names as the file system has them, without the flag.
  rows.push_back({"UnflaggedUtf8NamesFromAMac", FileOf("mac.mcpack", [] { return RawZip(kNamed, false, 0x0315); }),
                  {{"resource_packs/Камни", kNamed}}, "Installed \"Камни\" 1.0.0"});
  rows.push_back({"UnflaggedValidUtf8FromWindowsStaysUtf8",
                  FileOf("win.mcpack", [] { return RawZip(kUtf8FromWindows, false, 0x0014); }),
                  {{"resource_packs/Old Zip", kUtf8FromWindows}}, "Installed \"Old Zip\""});
  rows.push_back({"Zip64Fields", FileOf("streamed.mcpack",
                                        [] {
                                          std::vector<RawEntry> entries;
                                          for (const PackFile& f : kNamed) entries.emplace_back(f.path, f.data, true);
                                          return QfTest::RawZip(entries, {true, true});
                                        }),
                  {{"resource_packs/Камни", kNamed}}, "Installed"});
  rows.push_back({"CyrillicInnerPackName",
                  FileOf("Фонари.mcaddon",
                         [] {
                           return QfTest::RawZip({RawEntry("Фонари.mcpack", Zip(kLanterns), true),
                                                  RawEntry("Фонари BP.mcpack", Zip(kBehaviour), true)});
                         }),
                  {{"resource_packs/Lanterns", kLanterns}, {"behavior_packs/Fire BP", kBehaviour}},
                  "Installed \"Lanterns\""});
  rows.push_back({"TwoPacksInOneMcpack",
                  FileOf("fire.mcpack", [] { return Zip(Plus(Under("Fire BP/", kBehaviour), Under("Fire RP/", kResources))); }),
                  {{"behavior_packs/Fire BP", kBehaviour}, {"resource_packs/Fire RP", kResources}},
                  "Installed \"Fire BP\""});
  rows.push_back({"TwoPacksInAWrapperFolder",
                  FileOf("fire.mcpack",
                         [] { return Zip(Plus(Under("Fire/BP/", kBehaviour), Under("Fire/RP/", kResources))); }),
                  {{"behavior_packs/Fire BP", kBehaviour}, {"resource_packs/Fire RP", kResources}}, "Installed"});
  rows.push_back({"UnpackedFolder", FolderOf("Камни", kNamed), {{"resource_packs/Камни", kNamed}}, "Installed \"Камни\""});
  rows.push_back({"FolderOfTwoPacks", FolderOf("Fire", Plus(Under("BP/", kBehaviour), Under("RP/", kResources))),
                  {{"behavior_packs/Fire BP", kBehaviour}, {"resource_packs/Fire RP", kResources}}, "Installed"});
  rows.push_back({"ClutterAtAnyDepthIsDropped",
                  FileOf("clutter.mcpack",
                         [] {
                           return Zip(Plus(kResources, {{".DS_Store", "x"},
                                                        {"textures/.DS_Store", "x"},
                                                        {"textures/Thumbs.db", "x"},
                                                        {"textures/blocks/desktop.ini", "x"},
                                                        {"textures/._stone.png", "x"},
                                                        {"__MACOSX/textures/._stone.png", "x"}}));
                         }),
                  {{"resource_packs/Fire RP", kResources}}, "Installed"});
  Row unknown{"NewerGameVersionUnknown", FileOf("future.mcpack", [] { return Zip(kFuture); }),
              {{"resource_packs/Future Blocks", kFuture}}, "Installed \"Future Blocks\""};
  unknown.warnings = {"\"Future Blocks\" needs game 1.30.0 or newer; the game's version is unknown"};
  rows.push_back(unknown);
  Row known{"NewerGameVersionKnown", FileOf("future.mcpack", [] { return Zip(kFuture); }), {},
            "\"Future Blocks\" needs game version 1.30.0 or newer, but the game is version 1.21.50"};
  known.gameVersion = Engine::PackVersion{1, 21, 50, {}};
  known.ok = false;
  rows.push_back(known);
  return rows;
}

class RealWorldPacks : public ::testing::TestWithParam<Row> {};

TEST_P(RealWorldPacks, LandByteForByteWhereTheGameLooks) {
  const Row& row = GetParam();
  // Names are decoded from the archive's bytes, never through the locale.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C");
  QfTest::TempDir tmp;
  const fs::path game = tmp.Path() / "com.mojang";
  fs::create_directories(game);
  Engine::GamePluginSettings settings;
  settings.gameDir = game;
  settings.gameVersion = row.gameVersion;

  Engine::ImportResult result = Engine::Import(row.input(tmp.Path() / "in"), settings);
  std::setlocale(LC_ALL, saved.c_str());

  EXPECT_EQ(result.ok, row.ok) << result.message;
  EXPECT_THAT(result.message, HasSubstr(row.message));
  EXPECT_THAT(result.warnings, ElementsAreArray(row.warnings));
  std::size_t kinds = 0;
  for (const auto& e : fs::directory_iterator(game))
    for ([[maybe_unused]] const auto& pack : fs::directory_iterator(e.path())) ++kinds;
  EXPECT_EQ(kinds, row.expected.size()) << "packs in the game's folder";
  for (const auto& [folder, files] : row.expected) {
    ASSERT_TRUE(fs::is_directory(game / folder)) << folder;
    EXPECT_EQ(QfTest::DigestsOf(game / folder), Digests(files)) << folder;
  }
}

INSTANTIATE_TEST_SUITE_P(Shared, RealWorldPacks, ::testing::ValuesIn(Rows()),
                         [](const auto& param) { return param.param.label; });

}  // namespace
