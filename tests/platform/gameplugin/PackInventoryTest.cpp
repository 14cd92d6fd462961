// The inventory of a game folder: development packs and damaged folders are listed, and the
// index file gives the same listing as reading every manifest, through every way a pack
// folder changes under it.
#include "platform/gameplugin/PackInventory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "TestArchives.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Turns a listing into text, one line per entry in the order given, so a test can compare whole
// listings and a failure shows the differing line. Paths are relative to the game folder, which
// keeps the temporary directory's name out of the expected strings.
std::string Describe(const std::vector<Engine::InstalledEntry>& all, const fs::path& game) {
  std::string out;
  for (const auto& e : all) {
    // The separators are written even when version and uuid are empty, so a damaged entry has
    // three spaces before "damaged:". The expected strings below depend on that.
    out += std::string(Engine::KindId(e.kind)) + (e.development ? "(dev)" : "") + " " +
           e.folder.lexically_relative(game).string() + " [" + e.name + "] " + e.version + " " + e.uuid;
    if (e.Damaged()) out += " damaged: " + e.damage;
    for (const auto& d : e.dependencies) out += " needs " + d;
    out += "\n";
  }
  return out;
}

// GoogleTest builds a new fixture for each test, so packs and index files never carry over from
// one test to the next.
class InventoryTest : public ::testing::Test {
 protected:
  void SetUp() override { game_ = tmp_.Path() / "com.mojang"; }
  // Calling this again for the same folder rewrites its manifest, which is how a damaged pack is
  // mended below. The version is JSON array text: "[2, 0, 0]" is listed as 2.0.0.
  void Pack(const std::string& folder, const std::string& name, const std::string& uuid, const std::string& type = "resources",
            const std::string& version = "[1, 0, 0]") {
    QfTest::ManifestFields f;
    f.name = name;
    f.uuid = uuid;
    f.moduleType = type;
    f.version = version;
    QfTest::WriteBytes(game_ / folder / "manifest.json", QfTest::Manifest(f));
  }
  QfTest::TempDir tmp_;
  fs::path game_;
};

TEST_F(InventoryTest, DevelopmentPacksAndDamagedFoldersAreListedAndMarked) {
  Pack("behavior_packs/B", "Beh", "eeeeeeee-0000-4000-8000-000000000001", "data");
  Pack("development_behavior_packs/Work", "Work In Progress", "eeeeeeee-0000-4000-8000-000000000002", "data");
  Pack("resource_packs/R", "Res", "eeeeeeee-0000-4000-8000-000000000003");
  Pack("development_resource_packs/RW", "Res Work", "eeeeeeee-0000-4000-8000-000000000004");
  fs::create_directories(game_ / "resource_packs/Empty Folder");
  QfTest::WriteBytes(game_ / "resource_packs/Half/manifest.json", "{\"format_version\": 2,");
  fs::create_directories(game_ / "resource_packs/.quillfen-import-x");  // an import's temporary
  QfTest::WriteBytes(game_ / "minecraftWorlds/w/levelname.txt", "Lost\n");  // no level.dat
  // Pins order as well as content: within resource_packs the entries come as Empty Folder, Half,
  // R, though R was written first. A damaged pack falls back to its folder name, the damaged world
  // takes its name from levelname.txt without the newline, and the dot folder must not appear.
  EXPECT_EQ(Describe(Engine::ListInstalled(game_), game_),
            "behavior behavior_packs/B [Beh] 1.0.0 eeeeeeee-0000-4000-8000-000000000001\n"
            "behavior(dev) development_behavior_packs/Work [Work In Progress] 1.0.0 eeeeeeee-0000-4000-8000-000000000002\n"
            "resource resource_packs/Empty Folder [Empty Folder]   damaged: manifest.json is missing\n"
            "resource resource_packs/Half [Half]   damaged: manifest.json is not valid JSON (line 1)\n"
            "resource resource_packs/R [Res] 1.0.0 eeeeeeee-0000-4000-8000-000000000003\n"
            "resource(dev) development_resource_packs/RW [Res Work] 1.0.0 eeeeeeee-0000-4000-8000-000000000004\n"
            "world minecraftWorlds/w [Lost]   damaged: level.dat is missing\n");
}

TEST_F(InventoryTest, TheIndexGivesWhatReadingEveryManifestGivesThroughEveryChange) {
  // Nothing here creates data/pack-index, so the existence check in the loop also shows that
  // listing makes the directories it needs.
  const fs::path index = tmp_.Path() / "data/pack-index" / Engine::IndexFileName(game_);
  Engine::InventoryOptions cached;
  cached.indexFile = index;
  Pack("resource_packs/A", "Alpha", "eeeeeeee-0000-4000-8000-00000000000a");
  Pack("behavior_packs/B", "Beta", "eeeeeeee-0000-4000-8000-00000000000b", "data");
  // The manifest's name is a key resolved through the language file, so this entry can change
  // while its manifest stays the same.
  Pack("resource_packs/Keyed", "pack.name", "eeeeeeee-0000-4000-8000-00000000000c");
  QfTest::WriteBytes(game_ / "resource_packs/Keyed/texts/en_US.lang", "pack.name=Keyed One\n");
  // The index puts a tab before a name and a newline after it, so a folder name holding a tab, a
  // pipe and a backslash must survive being written and read back. Without a manifest it starts
  // out damaged.
  fs::create_directories(game_ / "resource_packs/Tab\tand|pipe\\name");

  // The steps run in order and build on each other: each starts from the folder and the index that
  // the previous one left. The first runs with no index at all, the second with one that is up to
  // date.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"first listing", [] {}},
      {"unchanged", [] {}},
      {"manifest edited in place, same size",
       [&] {
         std::string text = QfTest::ReadBytes(game_ / "resource_packs/A/manifest.json");
         text.replace(text.find("Alpha"), 5, "Alphx");
         // Opening with in and out together does not truncate, so the same file is overwritten.
         // Alpha and Alphx are both five letters, so the size cannot give the edit away.
         std::ofstream(game_ / "resource_packs/A/manifest.json", std::ios::in | std::ios::out) << text;
       }},
      {"language file edited", [&] { QfTest::WriteBytes(game_ / "resource_packs/Keyed/texts/en_US.lang", "pack.name=Keyed Two\n"); }},
      {"folder replaced by another pack", [&] {
         fs::remove_all(game_ / "behavior_packs/B");
         Pack("behavior_packs/B", "Gamma", "eeeeeeee-0000-4000-8000-00000000000d", "data", "[2, 0, 0]");
       }},
      {"damaged pack mended", [&] { Pack("resource_packs/Tab\tand|pipe\\name", "Mended", "eeeeeeee-0000-4000-8000-00000000000e"); }},
      {"pack removed", [&] { fs::remove_all(game_ / "resource_packs/A"); }},
      {"pack added to a development folder", [&] { Pack("development_resource_packs/New", "New", "eeeeeeee-0000-4000-8000-00000000000f"); }},
      {"index damaged", [&] { QfTest::WriteBytes(index, QfTest::ReadBytes(index).substr(0, 150)); }},
      {"index of another game folder", [&] {
         std::string text = QfTest::ReadBytes(index);
         // replace throws std::out_of_range if find fails, so this step needs the index to hold
         // the game folder's path as plain text.
         text.replace(text.find(game_.string()), game_.string().size(), (tmp_.Path() / "elsewhere").string());
         QfTest::WriteBytes(index, text);
       }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    change();
    // The listing through the index must cope with whatever the change left behind; the one
    // without an index file is the reference.
    const std::string fromIndex = Describe(Engine::ListInstalled(game_, cached), game_);
    EXPECT_EQ(fromIndex, Describe(Engine::ListInstalled(game_), game_));
    EXPECT_TRUE(fs::exists(index));
  }
  // Equality alone would also hold if both listings ignored the language file, so the final name
  // is checked outright.
  EXPECT_THAT(Describe(Engine::ListInstalled(game_, cached), game_),
              ::testing::HasSubstr("resource resource_packs/Keyed [Keyed Two]"));
}

TEST_F(InventoryTest, TheIndexIsTrustedUntilTheManifestChanges) {
  const fs::path index = tmp_.Path() / "index";
  Engine::InventoryOptions cached;
  cached.indexFile = index;
  Pack("resource_packs/A", "Alpha", "eeeeeeee-0000-4000-8000-00000000000a");
  ASSERT_EQ(Engine::ListInstalled(game_, cached).at(0).name, "Alpha");
  // What the index says is what the listing gives, while the manifest's stamp is the same...
  std::string text = QfTest::ReadBytes(index);
  // Stops here if the entry is not stored this way, since the replace below would throw on a
  // failed find.
  ASSERT_NE(text.find("\tAlpha\n"), std::string::npos) << text;
  // Seven characters are replaced: the tab, five letters and the newline. "Cached" appears in no
  // manifest, so seeing it in a listing proves that the name came from the index.
  text.replace(text.find("\tAlpha\n"), 7, "\tCached\n");
  QfTest::WriteBytes(index, text);
  EXPECT_EQ(Engine::ListInstalled(game_, cached).at(0).name, "Cached");
  EXPECT_EQ(Engine::ListInstalled(game_).at(0).name, "Alpha");
  // ... and a touch of the manifest (a new change time) makes it read again.
  ::utimensat(AT_FDCWD, (game_ / "resource_packs/A/manifest.json").c_str(), nullptr, 0);
  // The manifest's content never changed, so getting Alpha back means it was read again and the
  // altered index line was dropped.
  EXPECT_EQ(Engine::ListInstalled(game_, cached).at(0).name, "Alpha");
}

TEST_F(InventoryTest, ThousandsOfPacksAreStampedInParallelAndListedInOrder) {
  // Enough packs in one folder for the stamps to be taken by several threads.
  const int count = 1030;
  for (int i = 0; i < count; ++i) {
    char uuid[40];
    // Padding to twelve digits gives every pack its own well-formed uuid: 777 ends in
    // 000000000777. The text is 36 characters plus the terminator, which fits the buffer.
    std::snprintf(uuid, sizeof uuid, "eeeeeeee-0000-4000-8000-%012d", i);
    QfTest::WriteBytes(game_ / "resource_packs" / ("P" + std::to_string(i)) / "manifest.json",
                       std::string("{\"format_version\": 2, \"header\": {\"name\": \"N") + std::to_string(i) +
                           "\", \"uuid\": \"" + uuid +
                           "\", \"version\": [1, 0, 0]}, \"modules\": [{\"type\": \"resources\", \"uuid\": \"" + uuid +
                           "\", \"version\": [1, 0, 0]}]}");
  }
  Engine::InventoryOptions cached;
  cached.indexFile = tmp_.Path() / "index";
  const std::string fresh = Describe(Engine::ListInstalled(game_), game_);
  // The first cached listing has to build the index and the second can use it; both must match the
  // plain one.
  EXPECT_EQ(Describe(Engine::ListInstalled(game_, cached), game_), fresh);
  EXPECT_EQ(Describe(Engine::ListInstalled(game_, cached), game_), fresh);
  // Breaks a single pack among the many, so one entry has to change while the rest stay as they
  // were.
  QfTest::WriteBytes(game_ / "resource_packs/P777/manifest.json", "{");
  const std::string changed = Describe(Engine::ListInstalled(game_, cached), game_);
  EXPECT_EQ(changed, Describe(Engine::ListInstalled(game_), game_));
  EXPECT_THAT(changed, ::testing::HasSubstr("resource_packs/P777 [P777]   damaged: "));
  // A damaged pack still counts as an entry, so the total stays 1030.
  EXPECT_EQ(Engine::ListInstalled(game_, cached).size(), static_cast<std::size_t>(count));
}

TEST_F(InventoryTest, KindIdsAndIcons) {
  EXPECT_EQ(Engine::KindId(Engine::PackKind::Behavior), "behavior");
  EXPECT_EQ(Engine::KindId(Engine::PackKind::WorldTemplate), "template");
  Pack("resource_packs/R", "Res", "eeeeeeee-0000-4000-8000-000000000003");
  Pack("resource_packs/S", "Res2", "eeeeeeee-0000-4000-8000-000000000004");
  QfTest::WriteBytes(game_ / "resource_packs/R/pack_icon.png", "png");
  // A directory with the icon's name makes a bare existence check insufficient; the expected
  // answer is an empty path.
  fs::create_directories(game_ / "resource_packs/S/pack_icon.png");  // not a picture
  auto all = Engine::ListInstalled(game_);
  // An assertion rather than an expectation, because the lines below index the first two entries.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(Engine::IconOf(all[0]), game_ / "resource_packs/R/pack_icon.png");
  EXPECT_EQ(Engine::IconOf(all[1]), fs::path());
  // Two spellings of the same folder must give one index name, or each would get an index of its
  // own.
  EXPECT_EQ(Engine::IndexFileName(game_), Engine::IndexFileName(game_ / "."));
}

}  // namespace
