// The pack commands on a fixture game folder: an add-on in two halves (the behaviour pack needs
// the resource pack), a lone resource pack, a skin pack, and a world with one pack already on.
#include "app/packcommands/PackCommands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "DesktopTestSupport.h"
#include "TestArchives.h"
#include "TestNbt.h"
#include "app/packcommands/ImportCommand.h"
#include "platform/gameplugin/ChildProcesses.h"
#include "platform/gameplugin/GameFolderLock.h"
#include "platform/gameplugin/GameFolders.h"
#include "platform/host/Log.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* kBp = "aaaaaaaa-0000-4000-8000-000000000001";
constexpr const char* kRp = "aaaaaaaa-0000-4000-8000-000000000002";
constexpr const char* kSolo = "aaaaaaaa-0000-4000-8000-000000000003";
constexpr const char* kOther = "bbbbbbbb-0000-4000-8000-000000000009";

struct Outcome {
  int status = -1;
  std::string out, err;
};

// The flock requests waiting on a folder, as the kernel lists them ("-> FLOCK ... dev:inode").
int WaitersOn(const fs::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return -1;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  int waiting = 0;
  for (std::string line; std::getline(locks, line);)
    if (line.find("-> FLOCK") != std::string::npos && line.find(inode) != std::string::npos) ++waiting;
  return waiting;
}

class PackCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = tmp_.Path() / "com.mojang";
    AddPack("behavior_packs/Lanterns BP", "Lanterns", kBp, "data", "[1, 2, 0]", {kRp});
    AddPack("resource_packs/Lanterns RP", "Lanterns", kRp, "resources", "[1, 2, 0]", {});
    AddPack("resource_packs/Solo", "pack.name", kSolo, "resources", "[2, 0, 1]", {});
    QfTest::WriteBytes(game_ / "resource_packs/Solo/texts/en_US.lang", "\xEF\xBB\xBFpack.name=§aSolo Colours\t#\r\n");
    AddPack("skin_packs/Capes", "Capes", "aaaaaaaa-0000-4000-8000-000000000004", "skin_pack", "[1, 0, 0]", {});
    world_ = game_ / "minecraftWorlds" / "Xy3k=";
    // As Notepad saves it: a byte order mark and CRLF, neither part of the name.
    QfTest::WriteBytes(world_ / "levelname.txt", "\xEF\xBB\xBFMy World\r\n");
    QfTest::WriteBytes(world_ / "level.dat", QfTest::LevelDatWithBetaApis(0));
    QfTest::WriteBytes(world_ / "world_behavior_packs.json",
                       std::string(R"([{"pack_id": ")") + kOther + R"(", "version": [3, 1, 0], "subpacks": 1}])");
  }
  void AddPack(const std::string& folder, const std::string& name, const std::string& uuid, const std::string& type,
               const std::string& version, std::vector<std::string> deps) {
    QfTest::ManifestFields f;
    f.name = name;
    f.uuid = uuid;
    f.moduleType = type;
    f.version = version;
    f.dependencies = std::move(deps);
    QfTest::WriteBytes(game_ / folder / "manifest.json", QfTest::Manifest(f));
  }
  Outcome Command(std::vector<std::string> args) {
    args.push_back("--game-dir=" + game_.string());
    args.push_back("--data-dir=" + (tmp_.Path() / "data").string());
    CommandLine options = ParseCommandLine(args);
    std::ostringstream out, err;
    int status = RunPackCommand(options, out, err);
    return {status, out.str(), err.str()};
  }
  // Every path below the game folder with its bytes, to show that nothing changed.
  std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> files;
    for (const std::string& rel : QfTest::TreeOf(game_))
      files[rel] = fs::is_regular_file(game_ / rel) ? QfTest::ReadBytes(game_ / rel) : "<folder>";
    return files;
  }
  nlohmann::json ListFile(const char* name) { return nlohmann::json::parse(QfTest::ReadBytes(world_ / name)); }

  QfTest::TempDir tmp_;
  fs::path game_, world_;
};

TEST_F(PackCommandsTest, ListShowsEveryKindWithItsFieldsAndAsJson) {
  Outcome text = Command({"list"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_THAT(text.out, HasSubstr("behaviour pack  Lanterns"));
  EXPECT_THAT(text.out, ::testing::ContainsRegex("resource pack +Solo Colours +2\\.0\\.1 +" + std::string(kSolo) +
                                                 " +resource_packs/Solo\n"));
  EXPECT_THAT(text.out, ::testing::ContainsRegex("world +My World +- +- +minecraftWorlds/Xy3k=\n"));

  Outcome json = Command({"list", "--json"});
  ASSERT_EQ(json.status, 0);
  auto doc = nlohmann::json::parse(json.out);
  std::vector<std::string> kinds;
  for (const auto& p : doc["packs"]) kinds.push_back(p["kind"].get<std::string>() + ":" + p["name"].get<std::string>());
  EXPECT_THAT(kinds, ElementsAre("behavior:Lanterns", "resource:Lanterns", "resource:Solo Colours", "skin:Capes",
                                 "world:My World"));
  EXPECT_EQ(doc["schemaVersion"], 2);
  EXPECT_EQ(doc["packs"][0]["uuid"], kBp);
  EXPECT_EQ(doc["packs"][0]["version"], "1.2.0");
  EXPECT_EQ(doc["packs"][0]["development"], false);
  EXPECT_TRUE(doc["packs"][0]["damage"].is_null());
  EXPECT_EQ(doc["packs"][0]["folder"], (game_ / "behavior_packs/Lanterns BP").string());
  EXPECT_TRUE(doc["packs"][4]["uuid"].is_null()) << "a world has no uuid";
  EXPECT_TRUE(doc["packs"][4]["version"].is_null());
}

TEST_F(PackCommandsTest, DevelopmentAndDamagedPacksAreListedAndADamagedOneIsRemovedByItsFolder) {
  AddPack("development_behavior_packs/Work", "Work", "aaaaaaaa-0000-4000-8000-000000000007", "data", "[0, 1, 0]", {});
  QfTest::WriteBytes(game_ / "resource_packs/Broken/manifest.json", "{\"format_version\": 2, \"header\": {");
  Outcome text = Command({"list"});
  EXPECT_THAT(text.out, ::testing::ContainsRegex("behaviour pack +Work +0\\.1\\.0 .* development_behavior_packs/Work  \\(development\\)\n"));
  EXPECT_THAT(text.out, ::testing::ContainsRegex(
                            "resource pack +Broken +- +- +resource_packs/Broken  \\(damaged: manifest.json is not valid JSON \\(line 1\\)\\)\n"));
  auto doc = nlohmann::json::parse(Command({"list", "--json"}).out);
  std::vector<std::string> marked;
  for (const auto& p : doc["packs"])
    if (p["development"] == true || !p["damage"].is_null())
      marked.push_back(p["name"].get<std::string>() + ":" + p["kind"].get<std::string>() + ":" +
                       (p["damage"].is_null() ? "development" : p["damage"].get<std::string>()));
  EXPECT_THAT(marked, ElementsAre("Work:behavior:development", "Broken:resource:manifest.json is not valid JSON (line 1)"));

  // The development copy counts as installed: importing the pack again makes no second copy.
  QfTest::ManifestFields work;
  work.name = "Work";
  work.uuid = "aaaaaaaa-0000-4000-8000-000000000007";
  work.moduleType = "data";
  work.version = "[0, 1, 0]";
  const fs::path file = tmp_.Path() / "work.mcpack";
  QfTest::WriteBytes(file, QfTest::MakeZip({{"manifest.json", QfTest::Manifest(work)}}));
  Outcome again = Command({"import", file.string()});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_THAT(again.out + again.err, HasSubstr("development_behavior_packs/Work"));
  EXPECT_FALSE(fs::exists(game_ / "behavior_packs/Work"));

  Outcome removed = Command({"remove", "Broken"});
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(removed.out, "Removed the damaged pack \"Broken\" from resource_packs/Broken\n");
  EXPECT_FALSE(fs::exists(game_ / "resource_packs/Broken"));
}

TEST_F(PackCommandsTest, RemoveRefusesAPackAWorldHasOnUnlessForcedAndSaysWhichWorlds) {
  ASSERT_EQ(Command({"enable", "--world", "My World", "Solo"}).status, 0);
  QfTest::WriteBytes(game_ / "minecraftWorlds/w2/levelname.txt", "Second\n");
  QfTest::WriteBytes(game_ / "minecraftWorlds/w2/level.dat", "");
  QfTest::WriteBytes(game_ / "minecraftWorlds/w2/world_resource_packs.json",
                     std::string("[{\"pack_id\": \"") + kSolo + "\", \"version\": [2, 0, 1]}]");
  const auto before = Snapshot();
  Outcome refused = Command({"remove", "Solo"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "quillfen: \"Solo Colours\" is on in the worlds \"My World\" and \"Second\"; turn it off there first, or "
            "give --force\n");
  EXPECT_EQ(Snapshot(), before);

  // A second copy keeps the worlds' packs there: removing the first is no loss to them.
  AddPack("development_resource_packs/Solo Copy", "pack.name", kSolo, "resources", "[2, 0, 1]", {});
  Outcome copy = Command({"remove", "Solo Copy"});
  EXPECT_EQ(copy.status, 0) << copy.err;

  Outcome forced = Command({"remove", "--force", "Solo"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(forced.out,
            "Removed \"Solo Colours\" 2.0.1 (resource pack) from resource_packs/Solo\n"
            "The worlds \"My World\" and \"Second\" still have \"Solo Colours\" on; the game will say it is missing "
            "there\n");
}

TEST_F(PackCommandsTest, WorldsOfOneNameAreToldApartByTheirFolders) {
  // A world imported twice keeps its name in both folders.
  for (const char* folder : {"t1", "t2"}) {
    QfTest::WriteBytes(game_ / "minecraftWorlds" / folder / "levelname.txt", "Twin\n");
    QfTest::WriteBytes(game_ / "minecraftWorlds" / folder / "level.dat", "");
    QfTest::WriteBytes(game_ / "minecraftWorlds" / folder / "world_resource_packs.json",
                       std::string("[{\"pack_id\": \"") + kSolo + "\", \"version\": [2, 0, 1]}]");
  }
  Outcome refused = Command({"remove", "Solo"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.err, HasSubstr("the worlds \"Twin\" (minecraftWorlds/t1) and \"Twin\" (minecraftWorlds/t2);"));
}

TEST_F(PackCommandsTest, AFolderNameThatIsAlsoAnotherPacksNameIsAmbiguousUntilGivenWithItsKindFolder) {
  // The import put "Solo Colours" beside a folder of that name it could not use.
  QfTest::WriteBytes(game_ / "resource_packs/Solo Colours/mine.txt", "the user's own work");
  Outcome refused = Command({"remove", "Solo Colours"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.err, HasSubstr("names more than one resource pack"));
  EXPECT_TRUE(fs::exists(game_ / "resource_packs/Solo Colours/mine.txt"));
  EXPECT_TRUE(fs::exists(game_ / "resource_packs/Solo"));

  Outcome removed = Command({"remove", "resource_packs/Solo Colours"});
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_FALSE(fs::exists(game_ / "resource_packs/Solo Colours"));
  EXPECT_TRUE(fs::exists(game_ / "resource_packs/Solo"));
}

TEST_F(PackCommandsTest, DoctorSaysEachProblemWithItsCodeAndExitsOneUntilAllIsFine) {
  QfTest::ScopedEnv home("HOME", tmp_.Path().string());  // no launcher folders of the machine
  QfTest::ScopedEnv xdg("XDG_DATA_HOME", (tmp_.Path() / "xdg").string());
  Outcome sick = Command({"doctor"});
  EXPECT_EQ(sick.status, 1);
  // Lanterns BP is on in no world, the world names a pack that is not installed.
  EXPECT_THAT(sick.out, HasSubstr("\"Lanterns\" 1.2.0 (behaviour pack in behavior_packs/Lanterns BP): fine\n"
                                  "  not-on-in-any-world: No world has it on; turn it on in a world"));
  EXPECT_THAT(sick.out, HasSubstr("The world \"My World\" (minecraftWorlds/Xy3k=): needs " + std::string(kOther) +
                                  "\n  missing-dependency: The world has a pack on that is not installed"));
  EXPECT_THAT(sick.out, ::testing::EndsWith("2 problems in 2 of 5 packs and worlds\n"));

  auto doc = nlohmann::json::parse(Command({"doctor", "--json"}).out);
  EXPECT_EQ(doc["schemaVersion"], 1);
  ASSERT_EQ(doc["packs"].size(), 5u);
  EXPECT_EQ(doc["packs"][0]["status"], "fine");
  EXPECT_EQ(doc["packs"][0]["problems"][0]["code"], "not-on-in-any-world");
  EXPECT_EQ(doc["packs"][4]["problems"][0]["subject"], kOther);

  Outcome one = Command({"doctor", "Solo"});
  EXPECT_EQ(one.status, 0) << one.out;
  EXPECT_EQ(one.out, "\"Solo Colours\" 2.0.1 (resource pack in resource_packs/Solo): fine\nNo problems found (1 pack or world checked)\n");
  EXPECT_EQ(Command({"doctor", "Nope"}).status, 1);

}

TEST_F(PackCommandsTest, ConfigGameDirIsUsedByThePackCommandsAndGameDirWinsOverIt) {
  const std::string data = "--data-dir=" + (tmp_.Path() / "data").string();
  auto run = [&](std::vector<std::string> args) {
    std::ostringstream out, err;
    int status = RunPackCommand(ParseCommandLine(args), out, err);
    return Outcome{status, out.str(), err.str()};
  };
  Outcome set = run({"config", "game-dir", game_.string() + "/", data});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "game-dir is now " + game_.string() + " (--game-dir still wins over it)\n");
  EXPECT_EQ(run({"config", "game-dir", data}).out, game_.string() + "\n");
  EXPECT_THAT(run({"list", data}).out, HasSubstr("Solo Colours")) << "list without --game-dir uses the chosen folder";

  const fs::path other = tmp_.Path() / "other";
  fs::create_directories(other);
  EXPECT_THAT(run({"list", data, "--game-dir", other.string()}).out, HasSubstr("Nothing is installed in " + other.string()));

  Outcome bad = run({"config", "game-dir", (tmp_.Path() / "nowhere").string(), data});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "quillfen: The folder " + (tmp_.Path() / "nowhere").string() + " does not exist\n");
  QfTest::WriteBytes(tmp_.Path() / "a file", "x");
  EXPECT_EQ(run({"config", "game-dir", (tmp_.Path() / "a file").string(), data}).err,
            "quillfen: " + (tmp_.Path() / "a file").string() + " is not a folder\n");
  EXPECT_EQ(run({"config", "game-dir", data}).out, game_.string() + "\n") << "a refused choice keeps the old one";

  EXPECT_EQ(run({"config", "--unset", "game-dir", data}).status, 0);
  EXPECT_THAT(run({"config", "game-dir", data}).out, ::testing::StartsWith("game-dir is not set; the pack commands use "));
  EXPECT_THROW(ParseCommandLine({"config", "colour", "red"}), std::invalid_argument);
}

TEST_F(PackCommandsTest, RemoveRefusesAPackAnotherNeedsUnlessForced) {
  auto before = Snapshot();
  Outcome refused = Command({"remove", kRp});
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.err, HasSubstr("\"Lanterns\" is needed by \"Lanterns\" (behavior_packs/Lanterns BP)"));
  EXPECT_EQ(Snapshot(), before) << "a refused removal changes nothing";

  Outcome forced = Command({"remove", "--force", kRp});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(forced.out, "Removed \"Lanterns\" 1.2.0 (resource pack) from resource_packs/Lanterns RP\n");
  EXPECT_FALSE(fs::exists(game_ / "resource_packs/Lanterns RP"));
  EXPECT_TRUE(fs::exists(game_ / "behavior_packs/Lanterns BP"));
}

TEST_F(PackCommandsTest, RemoveByNameTakesBothHalvesAndLeavesNothingBehind) {
  Outcome both = Command({"remove", "lanterns"});
  ASSERT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(both.out,
            "Removed \"Lanterns\" 1.2.0 (behaviour pack) from behavior_packs/Lanterns BP\n"
            "Removed \"Lanterns\" 1.2.0 (resource pack) from resource_packs/Lanterns RP\n");
  EXPECT_THAT(QfTest::TreeOf(game_ / "behavior_packs"), ::testing::IsEmpty());
  EXPECT_THAT(QfTest::TreeOf(game_ / "resource_packs"),
              ElementsAre("Solo", "Solo/manifest.json", "Solo/texts", "Solo/texts/en_US.lang"));
}

TEST_F(PackCommandsTest, RemoveAndEnableRefuseWhatTheyCannotDo) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"remove", "Nope"}, "Nothing installed is named \"Nope\""},
      {{"remove", "My World"}, "\"My World\" is a world"},
      {{"enable", "--world", "Elsewhere", "Solo"}, "No world is named \"Elsewhere\""},
      {{"enable", "--world", "My World", "Capes"}, "\"Capes\" is a skin pack"},
      {{"enable", "--world", "My World", "Solo", "Nope"}, "Nothing installed is named \"Nope\""},
      {{"remove", "Lanterns"}, "\"Lanterns\" names more than one behaviour pack: Lanterns BP and Lanterns BP (2); "
                               "give its uuid or folder instead"},
      {{"remove", kBp}, "names more than one behaviour pack: Lanterns BP and Lanterns BP (2); give its folder instead"},
      // Unpacked by hand into the wrong folder: the game loads it from neither world list.
      {{"enable", "--world", "My World", "Stray"},
       "\"Stray\" is a behaviour pack but is kept in resource_packs, where the game does not load it; move it to "
       "behavior_packs"},
      {{"enable", "--world", "My World", "Needs Stray"}, "\"Stray\" is a behaviour pack but is kept in resource_packs"},
  };
  // A second copy of the behaviour pack, as a manual copy leaves it.
  AddPack("behavior_packs/Lanterns BP (2)", "Lanterns", kBp, "data", "[1, 2, 0]", {kRp});
  AddPack("resource_packs/Stray", "Stray", "aaaaaaaa-0000-4000-8000-000000000005", "data", "[1, 0, 0]", {});
  AddPack("resource_packs/Needs Stray", "Needs Stray", "aaaaaaaa-0000-4000-8000-000000000006", "resources", "[1, 0, 0]",
          {"aaaaaaaa-0000-4000-8000-000000000005"});
  auto before = Snapshot();
  for (const Case& c : cases) {
    Outcome r = Command(c.args);
    EXPECT_EQ(r.status, 1) << c.args[1];
    EXPECT_THAT(r.err, HasSubstr(c.message));
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(PackCommandsTest, EnableAddsPacksWithTheirDependenciesKeepsEntriesAndTwiceChangesNothing) {
  Outcome first = Command({"enable", "--world", "My World", "Lanterns BP", "Solo"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(ListFile("world_behavior_packs.json"),
            nlohmann::json::parse(std::string(R"([{"pack_id": ")") + kOther +
                                  R"(", "version": [3, 1, 0], "subpacks": 1}, {"pack_id": ")" + kBp +
                                  R"(", "version": [1, 2, 0]}])"));
  EXPECT_EQ(ListFile("world_resource_packs.json"),
            nlohmann::json::parse(std::string(R"([{"pack_id": ")") + kSolo + R"(", "version": [2, 0, 1]}, {"pack_id": ")" +
                                  kRp + R"(", "version": [1, 2, 0]}])"));
  EXPECT_THAT(first.out, HasSubstr("\"Lanterns\" 1.2.0 (resource pack) is now on in the world \"My World\""));

  auto before = Snapshot();
  struct stat st1 {}, st2 {};
  ::stat((world_ / "world_resource_packs.json").c_str(), &st1);
  Outcome second = Command({"enable", "--world", "Xy3k=", kBp, "Solo Colours"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_THAT(second.out, HasSubstr("\"Solo Colours\" 2.0.1 (resource pack) is already on"));
  EXPECT_EQ(Snapshot(), before);
  ::stat((world_ / "world_resource_packs.json").c_str(), &st2);
  EXPECT_EQ(st1.st_ino, st2.st_ino) << "an unchanged list is not rewritten";
  EXPECT_THAT(QfTest::TreeOf(world_),
              ElementsAre("level.dat", "levelname.txt", "world_behavior_packs.json", "world_resource_packs.json"));
}

TEST_F(PackCommandsTest, EnableRefusesADamagedListByNameAndLeavesItAsItIs) {
  const std::vector<std::pair<std::string, const char*>> damaged = {
      {"[{\"pack_id\": \"x\", ", "it is not valid JSON"},
      {"{\"pack_id\": \"x\"}", "it is not a list of packs"},
      {"[{\"version\": [1, 0, 0]}]", "entry 1 has no pack_id"},
      // Copying or writing back a list nested this deep overflowed the stack.
      {"[{\"pack_id\": \"x\", \"extra\": " + std::string(100'000, '[') + std::string(100'000, ']') + "}]",
       "it nests more than 256 levels deep"},
  };
  for (const auto& [text, why] : damaged) {
    QfTest::WriteBytes(world_ / "world_behavior_packs.json", text);
    Outcome r = Command({"enable", "--world", "My World", "Lanterns BP"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr((world_ / "world_behavior_packs.json").string() + " is damaged (" + why +
                                 "); it was left as it is"));
    EXPECT_EQ(QfTest::ReadBytes(world_ / "world_behavior_packs.json"), text);
    EXPECT_FALSE(fs::exists(world_ / "world_resource_packs.json")) << "nothing is written when one list is damaged";
  }
}

TEST_F(PackCommandsTest, EnableTakesAnEmptyOrEditedListAsTheGameDoes) {
  // Nothing yet, and lists saved again by an editor: with a byte order mark, CRLF, or emptied.
  const char* texts[] = {"", "\r\n", "[]", "\xEF\xBB\xBF", "\xEF\xBB\xBF\r\n", "\xEF\xBB\xBF[]\r\n"};
  for (const char* text : texts) {
    QfTest::WriteBytes(world_ / "world_resource_packs.json", text);
    Outcome r = Command({"enable", "--world", "My World", "Solo"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ListFile("world_resource_packs.json"),
              nlohmann::json::parse(std::string(R"([{"pack_id": ")") + kSolo + R"(", "version": [2, 0, 1]}])"));
  }
}

TEST_F(PackCommandsTest, APackAndAWorldOfOneNameAreToldApartByWhatEachCommandTakes) {
  // A map and its add-on often share a name: here the world's folder has the pack's name, and
  // the world's name is the pack's folder.
  QfTest::WriteBytes(game_ / "minecraftWorlds/Solo Colours/levelname.txt", "Solo\n");
  Outcome enabled = Command({"enable", "--world", "Solo", "Solo Colours"});
  EXPECT_EQ(enabled.status, 0) << enabled.err;
  EXPECT_EQ(enabled.out, "\"Solo Colours\" 2.0.1 (resource pack) is now on in the world \"Solo\"\n");
  EXPECT_TRUE(fs::exists(game_ / "minecraftWorlds/Solo Colours/world_resource_packs.json"));

  Outcome removed = Command({"remove", "--force", "Solo Colours"});
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_THAT(removed.out, ::testing::StartsWith("Removed \"Solo Colours\" 2.0.1 (resource pack) from resource_packs/Solo\n"));
  EXPECT_TRUE(fs::exists(game_ / "minecraftWorlds/Solo Colours/levelname.txt"));
}

TEST_F(PackCommandsTest, RemoveEnableAndListQueueBehindAnImportInTheSameFolder) {
  const auto before = Snapshot();
  std::optional<Engine::GameFolderLock> import(std::in_place, game_);  // held as a running import holds it
  ASSERT_EQ(import->Error(), 0);
  Outcome removed, enabled, listed;
  std::atomic<bool> listDone{false};
  std::thread remover([&] { removed = Command({"remove", "Solo"}); });
  std::thread enabler([&] { enabled = Command({"enable", "--world", "My World", "Lanterns BP"}); });
  // A list in the middle of a change could show half of it.
  std::thread lister([&] {
    listed = Command({"list"});
    listDone = true;
  });
  for (int i = 0; i < 1000 && WaitersOn(game_) < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(WaitersOn(game_), 3) << "all three wait for the game folder's lock";
  EXPECT_EQ(Snapshot(), before) << "nothing changes while the import runs";
  EXPECT_FALSE(listDone) << "list waits for the change to finish";
  import.reset();
  remover.join();
  enabler.join();
  lister.join();
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(enabled.status, 0) << enabled.err;
  EXPECT_EQ(listed.status, 0) << listed.err;
  for (const Outcome* o : {&removed, &enabled, &listed})
    EXPECT_EQ(o->err, "quillfen: waiting for an import or another change in " + game_.string() + " to finish\n");
  EXPECT_FALSE(fs::exists(game_ / "resource_packs/Solo"));
  EXPECT_THAT(ListFile("world_resource_packs.json").dump(), HasSubstr(kRp));
}

TEST_F(PackCommandsTest, ListShowsAPackByTheNameItsImportGave) {
  // A translation key spelt with padding, a colour code and bytes that are not UTF-8 (a surrogate
  // and an overlong slash) in the pack's own texts.
  QfTest::ManifestFields f;
  f.name = "pack.name";
  f.uuid = "cccccccc-0000-4000-8000-000000000005";
  const fs::path pack = tmp_.Path() / "keyed.mcpack";
  QfTest::WriteBytes(pack, QfTest::MakeZip({{"manifest.json", QfTest::Manifest(f)},
                                            {"texts/en_US.lang", "pack.name=  \xC2\xA7" "bDim\xED\xA0\x80 Lights\xE0\x80\xAF \r\n"}}));
  Outcome imported = Command({"import", pack.string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  const std::string shown = "Dim\xEF\xBF\xBD Lights\xEF\xBF\xBD";
  EXPECT_THAT(imported.out, HasSubstr("Installed \"" + shown + "\" 1.0.0 (resource pack) in resource_packs/" + shown));

  Outcome listed = Command({"list", "--json"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  const auto doc = nlohmann::json::parse(listed.out);
  std::vector<std::string> names;
  for (const auto& p : doc["packs"])
    if (p["uuid"] == f.uuid) names.push_back(p["name"].get<std::string>());
  EXPECT_THAT(names, ElementsAre(shown));
  EXPECT_THAT(Command({"list"}).out, ::testing::ContainsRegex("resource pack +" + shown + " +1\\.0\\.0 "));
}

TEST_F(PackCommandsTest, CheckSaysWhatAnImportWouldDoAndWritesNothing) {
  QfTest::ManifestFields fresh, update;
  fresh.name = "Fresh";
  update.name = "Solo Colours";
  update.uuid = kSolo;
  update.version = "[2, 1, 0]";
  fs::path a = tmp_.Path() / "fresh.mcpack", b = tmp_.Path() / "update.mcpack", bad = tmp_.Path() / "bad.mcpack";
  QfTest::WriteBytes(a, QfTest::MakeZip({{"manifest.json", QfTest::Manifest(fresh)}}));
  QfTest::WriteBytes(b, QfTest::MakeZip({{"manifest.json", QfTest::Manifest(update)}}));
  QfTest::WriteBytes(bad, QfTest::MakeZip({{"readme.txt", "x"}}));
  auto before = Snapshot();
  Outcome r = Command({"check", a.string(), b.string(), bad.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out, HasSubstr(a.string() + ": can be imported: would install \"Fresh\" 1.0.0 (resource pack) in resource_packs/Fresh\n"));
  EXPECT_THAT(r.out, HasSubstr(b.string() + ": can be imported: would update \"Solo Colours\" from 2.0.1 to 2.1.0"));
  EXPECT_THAT(r.err, HasSubstr(bad.string() + ": would not be imported: "));
  EXPECT_EQ(Snapshot(), before);
}

TEST(GameFolders, TheFirstPlaceThatExistsWinsAndTheMessageNamesThemAll) {
  QfTest::TempDir tmp;
  QfTest::ScopedEnv home("HOME", tmp.Path().string());
  QfTest::ScopedEnv xdg("XDG_DATA_HOME", (tmp.Path() / "xdg").string());
  const fs::path flatpak = tmp.Path() / ".var/app/io.mrarm.mcpelauncher/data/mcpelauncher/games/com.mojang";
  auto places = Engine::GameFolderCandidates();
  EXPECT_THAT(places, ElementsAre(tmp.Path() / "xdg/mcpelauncher/games/com.mojang",
                                  tmp.Path() / ".local/share/mcpelauncher/games/com.mojang", flatpak));
  EXPECT_EQ(Engine::FindGameFolder(places), fs::path());

  std::ostringstream out, err;
  EXPECT_EQ(RunPackCommand(ParseCommandLine({"list"}), out, err), 1);
  EXPECT_THAT(err.str(), HasSubstr("looked in " + places[0].string() + ", " + places[1].string() + " and " +
                                   flatpak.string() + ". Is the game installed? Give its folder (com.mojang) with --game-dir DIR"));
  std::ostringstream importErr;
  EXPECT_EQ(RunPackCommand(ParseCommandLine({"import", "x.mcpack"}), out, importErr), 1);
  EXPECT_THAT(importErr.str(), HasSubstr(flatpak.string() + ". Is the game installed?"));

  // Only the Flatpak launcher is installed: the pack goes there.
  fs::create_directories(flatpak);
  EXPECT_EQ(Engine::FindGameFolder(Engine::GameFolderCandidates()), flatpak);
  QfTest::ManifestFields f;
  f.name = "Flat";
  fs::path pack = tmp.Path() / "flat.mcpack";
  QfTest::WriteBytes(pack, QfTest::MakeZip({{"manifest.json", QfTest::Manifest(f)}}));
  std::ostringstream ok, none;
  EXPECT_EQ(RunPackCommand(ParseCommandLine({"import", pack.string()}), ok, none), 0) << none.str();
  EXPECT_TRUE(fs::exists(flatpak / "resource_packs/Flat/manifest.json")) << ok.str();
}

TEST(GameFolders, OnlyTheFlatpakFolderExistsAndAnImportLandsThereByteForByte) {
  QfTest::TempDir tmp;
  QfTest::ScopedEnv home("HOME", tmp.Path().string());
  QfTest::ScopedEnv xdg("XDG_DATA_HOME", (tmp.Path() / ".local/share").string());
  const fs::path flatpak = tmp.Path() / ".var/app/io.mrarm.mcpelauncher/data/mcpelauncher/games/com.mojang";
  fs::create_directories(flatpak);
  fs::create_directories(tmp.Path() / ".local/share");  // an ordinary desktop has it, without the launcher

  QfTest::ManifestFields f;
  f.name = "Фонари";
  std::string icon(40'000, '\0'), ogg(3'000, '\0');
  for (size_t i = 0; i < icon.size(); ++i) icon[i] = static_cast<char>((i * 2654435761u) >> 11);
  for (size_t i = 0; i < ogg.size(); ++i) ogg[i] = static_cast<char>(i * 7 + 1);
  const std::vector<std::pair<std::string, std::string>> files = {
      {"manifest.json", QfTest::Manifest(f)}, {"pack_icon.png", icon}, {"sounds/свет/ça va.ogg", ogg}};
  std::vector<QfTest::RawEntry> entries;
  for (const auto& [name, data] : files) entries.emplace_back(name, data, true);
  const fs::path pack = tmp.Path() / "downloads/Фонари.mcpack";
  QfTest::WriteBytes(pack, QfTest::RawZip(entries));

  std::ostringstream out, err;
  ASSERT_EQ(RunPackCommand(ParseCommandLine({"import", pack.string()}), out, err), 0) << err.str();
  EXPECT_THAT(out.str(), HasSubstr("Installed \"Фонари\" 1.0.0 (resource pack) in resource_packs/Фонари"));
  std::vector<std::pair<std::string, std::uint32_t>> expected;
  for (const auto& [name, data] : files) expected.emplace_back(name, QfTest::Digest(data));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(QfTest::DigestsOf(flatpak / "resource_packs/Фонари"), expected);
  EXPECT_THAT(QfTest::TreeOf(tmp.Path() / ".local/share"), ::testing::IsEmpty()) << "no second game folder is made";
}

TEST(ChildProcesses, AProgramsOutputGoesToTheLogNotTheTerminal) {
  QfTest::TempDir tmp;
  fs::path program = tmp.Path() / "chatty";
  QfTest::WriteBytes(program, "#!/bin/sh\necho 'firefox: not found'\necho 'no browser' >&2\nexit 3\n");
  fs::permissions(program, fs::perms::owner_all);
  Engine::LogCapture log;
  std::string error;
  ASSERT_TRUE(Engine::ChildProcesses::Start({program.string()}, error)) << error;
  ASSERT_TRUE(Engine::ChildProcesses::WaitAll(std::chrono::seconds(10)));
  EXPECT_THAT(log.Messages(Engine::LogLevel::Warning),
              ElementsAre(program.string() + ": firefox: not found", program.string() + ": no browser",
                          program.string() + " ended with exit status 3"));
}

}  // namespace

namespace {

TEST(ImportOutcome, LargePacksShowAProgressLineAndNotifyShowsOneLinePerFile) {
  QfTest::TempDir tmp;
  Engine::GamePluginSettings settings;
  settings.gameDir = tmp.Path() / "com.mojang";
  fs::create_directories(settings.gameDir);
  QfTest::ManifestFields f;
  f.name = "Big";
  std::string noise(6u << 20, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
  QfTest::ZipOptions stored;
  stored.store = true;
  fs::path big = tmp.Path() / "big.mcpack", small = tmp.Path() / "small.mcpack";
  QfTest::WriteBytes(big, QfTest::MakeZip({{"manifest.json", QfTest::Manifest(f)}, {"noise.bin", noise}}, stored));
  f.name = "Small";
  QfTest::WriteBytes(small, QfTest::MakeZip({{"manifest.json", QfTest::Manifest(f)}}));

  fs::path notifySend = tmp.Path() / "bin" / "notify-send";
  QfTest::WriteRecordingProgram(notifySend);
  QfTest::ScopedEnv path("PATH", notifySend.parent_path().string() + ":/usr/bin:/bin");
  QfTest::ScopedEnv display("DISPLAY", ":99");

  ImportCommandOptions options;
  options.progress = true;
  options.notify = true;
  std::ostringstream out, err;
  // A name that is not UTF-8 (a byte of an old code page) reaches the desktop as valid UTF-8.
  const fs::path missing = tmp.Path() / "a <b> & c\xE9.mcpack";
  EXPECT_EQ(RunImportCommand({big.string(), small.string(), missing.string()}, settings, out, err, options), 1);
  EXPECT_THAT(err.str(), ::testing::StartsWith("\r\x1b[KImporting big.mcpack: "));
  EXPECT_THAT(err.str(), HasSubstr("\r\x1b[K" + (tmp.Path() / "a <b> & c").string()))
      << "the progress line is cleared before the next line";
  EXPECT_EQ(err.str().find("Importing small.mcpack"), std::string::npos) << "small packs get no progress line";

  auto args = QfTest::RecordedArguments(notifySend);
  ASSERT_TRUE(args);
  // Recorded one argument a line: the body's lines follow the title.
  auto dashes = std::find(args->begin(), args->end(), "--");
  ASSERT_NE(dashes, args->end());
  ASSERT_GE(args->end() - dashes, 2);
  EXPECT_EQ(dashes[1], "Quillfen: some files were not imported");
  std::vector<std::string> body(dashes + 2, args->end());
  ASSERT_EQ(body.size(), 3u);
  EXPECT_THAT(body[0], ::testing::StartsWith("big.mcpack: Installed \"Big\""));
  EXPECT_THAT(body[1], ::testing::StartsWith("small.mcpack: Installed \"Small\""));
  EXPECT_THAT(body[2], ::testing::StartsWith("a &lt;b&gt; &amp; c\xEF\xBF\xBD.mcpack: not imported: "));
}

// TERM=dumb: a terminal that shows "\r" and escapes as they are gets whole lines instead.
TEST(ImportOutcome, WhereTheTerminalCannotRedrawProgressComesAsPlainLines) {
  QfTest::TempDir tmp;
  Engine::GamePluginSettings settings;
  settings.gameDir = tmp.Path() / "com.mojang";
  fs::create_directories(settings.gameDir);
  QfTest::ManifestFields f;
  f.name = "Big";
  std::string noise(6u << 20, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
  QfTest::ZipOptions stored;
  stored.store = true;
  const fs::path big = tmp.Path() / "big.mcpack";
  QfTest::WriteBytes(big, QfTest::MakeZip({{"manifest.json", QfTest::Manifest(f)}, {"noise.bin", noise}}, stored));
  ImportCommandOptions options;
  options.progress = true;
  options.plainProgress = true;
  std::ostringstream out, err;
  EXPECT_EQ(RunImportCommand({big.string()}, settings, out, err, options), 0);
  EXPECT_THAT(err.str(), ::testing::MatchesRegex("(Importing big\\.mcpack: [^\r\x1b\n]*\n)+"));
  EXPECT_THAT(out.str(), ::testing::StartsWith(big.string() + ": Installed \"Big\""));
}

}  // namespace
