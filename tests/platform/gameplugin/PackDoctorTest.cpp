// The doctor on a fixture game folder that is fine as it stands (an add-on in two halves, on in
// a world with the Beta APIs experiment), changed in one way per row: every row must find its
// problem, on the pack it concerns, and nothing else.
#include "platform/gameplugin/PackDoctor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "TestArchives.h"
#include "TestNbt.h"

namespace {

namespace fs = std::filesystem;
using Engine::PackStatus;
using Engine::ProblemCode;
using ::testing::HasSubstr;

// Builds a small game folder on disk and checks the report Engine::Diagnose gives for it. Fixture
// writes a behaviour pack, the resource pack it needs and one world that has both on, and a test
// then changes files or options before diagnosing. Diagnoses refer to report.entries by index,
// which Problems and Of turn back into folders so that tests can name packs by path. The first
// test shows that the unchanged folder has no problems, which lets later ones put what they find
// down to their own change.
constexpr const char* kBp = "dddddddd-0000-4000-8000-000000000001";
constexpr const char* kRp = "dddddddd-0000-4000-8000-000000000002";
// No pack is ever written with this id, so a dependency on it cannot be met.
constexpr const char* kMissing = "dddddddd-0000-4000-8000-0000000000ff";

// A plain class and not a GoogleTest fixture, so that a test can build a fresh one for each row of
// a table.
class Fixture {
 public:
  Fixture() : game(tmp.Path() / "com.mojang"), world(game / "minecraftWorlds" / "w1") {
    // The behaviour half needs the resource half but not the other way round, so the two
    // directions of a dependency can be told apart in the report.
    Pack("behavior_packs/Lanterns BP", "Lanterns", kBp, "data", {kRp});
    Pack("resource_packs/Lanterns RP", "Lanterns", kRp, "resources", {});
    QfTest::WriteBytes(world / "levelname.txt", "My World\n");
    QfTest::WriteBytes(world / "level.dat", QfTest::LevelDatWithBetaApis(1));
    On("world_behavior_packs.json", {kBp});
    On("world_resource_packs.json", {kRp});
    // Set to an empty list, so there is no second game folder to compare with. The
    // two-game-folders row replaces it.
    options.gameFolders = std::vector<fs::path>{};
  }
  // Writes the manifest and nothing else. Calling it again with the same folder replaces the pack.
  void Pack(const std::string& folder, const std::string& name, const std::string& uuid, const std::string& type,
            std::vector<std::string> deps, const std::string& minEngine = "[1, 20, 0]") {
    QfTest::ManifestFields f;
    f.name = name;
    f.uuid = uuid;
    f.moduleType = type;
    f.dependencies = std::move(deps);
    f.minEngine = minEngine;
    QfTest::WriteBytes(game / folder / "manifest.json", QfTest::Manifest(f));
  }
  // Overwrites the whole list of the world, so a caller that adds a pack has to repeat the ones
  // that should stay on.
  void On(const char* file, const std::vector<std::string>& uuids) {
    std::string text = "[";
    // The text is just "[" for the first pack, one character, so no comma is put before it; later
    // packs find it longer and get one.
    for (const std::string& u : uuids) text += (text.size() > 1 ? "," : "") + std::string("{\"pack_id\":\"") + u + "\",\"version\":[1,0,0]}";
    QfTest::WriteBytes(world / file, text + "]");
  }
  // "folder below the game folder: code" for every problem found.
  std::set<std::string> Problems(const Engine::DoctorReport& report) {
    // A set, so the order of diagnoses does not matter and the same problem twice on one folder
    // counts once.
    std::set<std::string> found;
    for (const Engine::PackDiagnosis& d : report.packs)
      for (const Engine::PackProblem& p : d.problems)
        found.insert(report.entries[d.entry].folder.lexically_relative(game).string() + ": " +
                     std::string(Engine::ProblemCodeId(p.code)));
    return found;
  }
  // The reference points into `report`, so it is good only while that report lives and is not
  // assigned anew. An unknown folder throws, which fails the test with the folder's name.
  const Engine::PackDiagnosis& Of(const Engine::DoctorReport& report, const std::string& folder) {
    for (const Engine::PackDiagnosis& d : report.packs)
      if (report.entries[d.entry].folder == game / folder) return d;
    throw std::runtime_error("no entry for " + folder);
  }

  QfTest::TempDir tmp;
  // Initialised from `tmp`, and `world` from `game`, so the three must stay declared in this
  // order.
  fs::path game, world;
  Engine::DoctorOptions options;
};

TEST(PackDoctor, TheFixtureIsFineAndSaysWhatAScreenShows) {
  Fixture f;
  Engine::DoctorReport report = Engine::Diagnose(f.game, f.options);
  EXPECT_EQ(report.ProblemCount(), 0u) << ::testing::PrintToString(f.Problems(report));
  const Engine::PackDiagnosis& bp = f.Of(report, "behavior_packs/Lanterns BP");
  EXPECT_EQ(bp.status, PackStatus::OnInWorlds);
  ASSERT_EQ(bp.worldsOn.size(), 1u);
  // The file ends in a newline, which must not become part of the name.
  EXPECT_EQ(bp.worldsOn[0].name, "My World");
  ASSERT_EQ(bp.dependencies.size(), 1u);
  EXPECT_EQ(bp.dependencies[0].uuid, kRp);
  EXPECT_EQ(bp.dependencies[0].name, "Lanterns");
  EXPECT_TRUE(bp.dependencies[0].present);
  const Engine::PackDiagnosis& rp = f.Of(report, "resource_packs/Lanterns RP");
  // neededBy is the dependency seen from the other side, and its values are indexes into
  // report.entries.
  ASSERT_EQ(rp.neededBy.size(), 1u);
  EXPECT_EQ(report.entries[rp.neededBy[0]].folder, f.game / "behavior_packs/Lanterns BP");
  EXPECT_TRUE(bp.neededBy.empty());
  const Engine::PackDiagnosis& w = f.Of(report, "minecraftWorlds/w1");
  // A world that is in order is Fine; OnInWorlds is for packs.
  EXPECT_EQ(w.status, PackStatus::Fine);
  EXPECT_EQ(w.dependencies.size(), 2u) << "a world's packs are what it depends on";
}

// Each row makes one change to a fresh fixture. `problems` is the complete set expected, while
// status and advice are checked on subjectFolder alone.
TEST(PackDoctor, EachProblemIsFoundOnThePackItConcerns) {
  struct Row {
    const char* code;
    std::function<void(Fixture&)> change;
    std::set<std::string> problems;
    const char* subjectFolder;
    PackStatus status;
    const char* advice;
  };
  // Has to outlive the table below, since the needs-experiment row captures it by reference.
  const std::string beta = R"({"format_version": 2, "header": {"name": "Scripted", "uuid": "dddddddd-0000-4000-8000-000000000007",
      "version": [1, 0, 0], "min_engine_version": [1, 20, 0]}, "modules": [{"type": "script", "uuid": "dddddddd-0000-4000-8000-000000000008",
      "version": [1, 0, 0], "entry": "scripts/main.js"}], "dependencies": [{"module_name": "@minecraft/server", "version": "1.9.0-beta"}]})";
  const Row rows[] = {
      {"missing-dependency",
       [](Fixture& f) {
         // The pack is also turned on in the world, or it would be reported as not on in any world
         // as well.
         f.Pack("behavior_packs/Needy", "Needy", "dddddddd-0000-4000-8000-000000000003", "data", {kMissing});
         f.On("world_behavior_packs.json", {kBp, "dddddddd-0000-4000-8000-000000000003"});
       },
       {"behavior_packs/Needy: missing-dependency"}, "behavior_packs/Needy", PackStatus::Needs, kMissing},
      {"not-on-in-any-world",
       [](Fixture& f) { f.Pack("behavior_packs/Idle", "Idle", "dddddddd-0000-4000-8000-000000000004", "data", {}); },
       {"behavior_packs/Idle: not-on-in-any-world"}, "behavior_packs/Idle", PackStatus::Fine, "enable --world"},
      {"duplicate-uuid",
       [](Fixture& f) { f.Pack("development_resource_packs/Lanterns RP", "Lanterns", kRp, "resources", {}); },
       {"resource_packs/Lanterns RP: duplicate-uuid", "development_resource_packs/Lanterns RP: duplicate-uuid"},
       "development_resource_packs/Lanterns RP", PackStatus::Attention, "resource_packs/Lanterns RP"},
      {"wrong-folder",
       [](Fixture& f) { f.Pack("resource_packs/Stray", "Stray", "dddddddd-0000-4000-8000-000000000005", "data", {}); },
       {"resource_packs/Stray: wrong-folder"}, "resource_packs/Stray", PackStatus::Attention, "move it to behavior_packs"},
      {"damaged",
       [](Fixture& f) { QfTest::WriteBytes(f.game / "resource_packs/Broken/manifest.json", "{\n\"header\": "); },
       {"resource_packs/Broken: damaged"}, "resource_packs/Broken", PackStatus::Damaged, "not valid JSON (line 2)"},
      {"damaged world",
       [](Fixture& f) { QfTest::WriteBytes(f.world / "level.dat", QfTest::LevelDatWithBetaApis(1).substr(0, 20)); },
       {"minecraftWorlds/w1: damaged"}, "minecraftWorlds/w1", PackStatus::Damaged, "level.dat"},
      {"needs-newer-game",
       [](Fixture& f) {
         f.Pack("resource_packs/Future", "Future", "dddddddd-0000-4000-8000-000000000006", "resources", {}, "[1, 22, 0]");
         // 1.21.50 is below the 1.22.0 that Future asks for but above the 1.20.0 of the two
         // Lanterns packs, so only Future is affected.
         f.options.gameVersion = Engine::PackVersion{1, 21, 50, {}};
       },
       {"resource_packs/Future: needs-newer-game"}, "resource_packs/Future", PackStatus::ForNewerGame,
       "needs game version 1.22.0 or newer, but the game is version 1.21.50"},
      {"needs-experiment",
       [&](Fixture& f) {
         QfTest::WriteBytes(f.game / "behavior_packs/Scripted/manifest.json", beta);
         f.On("world_behavior_packs.json", {kBp, "dddddddd-0000-4000-8000-000000000007"});
         f.On("world_resource_packs.json", {kRp});
         // Turns the experiment off for the world that has Scripted on. The Lanterns packs use no
         // beta module, so they stay without a problem.
         QfTest::WriteBytes(f.world / "level.dat", QfTest::LevelDatWithBetaApis(0));
       },
       {"behavior_packs/Scripted: needs-experiment"}, "behavior_packs/Scripted", PackStatus::Needs,
       "@minecraft/server 1.9.0-beta"},
      {"two-game-folders",
       [](Fixture& f) {
         // The second folder holds only a pack with the id kBp, under another folder name. The
         // behaviour half therefore counts as present in both, and only the resource half is
         // missing there.
         const fs::path other = f.tmp.Path() / "flatpak/com.mojang";
         QfTest::ManifestFields m;
         m.uuid = kBp;
         m.moduleType = "data";
         QfTest::WriteBytes(other / "behavior_packs/Copy/manifest.json", QfTest::Manifest(m));
         f.options.gameFolders = std::vector<fs::path>{f.game, other};
       },
       {"resource_packs/Lanterns RP: two-game-folders"}, "resource_packs/Lanterns RP", PackStatus::Attention,
       "flatpak/com.mojang does not have it"},
  };
  for (const Row& row : rows) {
    // Labels failures with the row. It need not be a problem code: "damaged world" is a second
    // case of "damaged".
    SCOPED_TRACE(row.code);
    Fixture f;
    row.change(f);
    Engine::DoctorReport report = Engine::Diagnose(f.game, f.options);
    // Comparing whole sets fails on a problem too many as well as on one that is missing.
    EXPECT_EQ(f.Problems(report), row.problems);
    const Engine::PackDiagnosis& d = f.Of(report, row.subjectFolder);
    EXPECT_EQ(d.status, row.status);
    // Guards problems[0] below. It ends the whole test, so the rows after a failing one are not
    // run.
    ASSERT_FALSE(d.problems.empty());
    EXPECT_THAT(d.problems[0].advice, HasSubstr(row.advice));
  }
}

TEST(PackDoctor, AWorldWithoutTheExperimentIsFineForPacksWithoutBetaModules) {
  // Only a beta module needs the experiment, and only in the worlds that have the pack on:
  // the same pack in another world with the experiment on is fine there.
  Fixture f;
  const std::string beta = R"({"format_version": 2, "header": {"name": "Scripted", "uuid": "dddddddd-0000-4000-8000-000000000007",
      "version": [1, 0, 0]}, "modules": [{"type": "script", "uuid": "dddddddd-0000-4000-8000-000000000008",
      "version": [1, 0, 0]}], "dependencies": [{"module_name": "@minecraft/server", "version": "1.9.0-beta"}]})";
  QfTest::WriteBytes(f.game / "behavior_packs/Scripted/manifest.json", beta);
  // Scripted is on only in w1, where the fixture's level.dat has the experiment turned on.
  f.On("world_behavior_packs.json", {kBp, "dddddddd-0000-4000-8000-000000000007"});
  const fs::path old = f.game / "minecraftWorlds/w2";
  QfTest::WriteBytes(old / "levelname.txt", "Old World\n");
  QfTest::WriteBytes(old / "level.dat", QfTest::LevelDatWithBetaApis(-1));  // no experiments at all
  // This world uses only the behaviour half. The entry has no version and still counts as turning
  // the pack on.
  QfTest::WriteBytes(old / "world_behavior_packs.json", std::string("[{\"pack_id\":\"") + kBp + "\"}]");
  Engine::DoctorReport report = Engine::Diagnose(f.game, f.options);
  EXPECT_EQ(report.ProblemCount(), 0u) << ::testing::PrintToString(f.Problems(report));
  // Both worlds count, although the second has no experiments and does not list the resource half.
  EXPECT_EQ(f.Of(report, "behavior_packs/Lanterns BP").worldsOn.size(), 2u);

  // Scripted takes the place of Lanterns in the second world. Lanterns remains on in the first, so
  // it does not turn into an idle pack.
  QfTest::WriteBytes(old / "world_behavior_packs.json", "[{\"pack_id\":\"dddddddd-0000-4000-8000-000000000007\"}]");
  // A report describes the folder as it was when read, so the change shows only after diagnosing
  // again.
  report = Engine::Diagnose(f.game, f.options);
  EXPECT_EQ(f.Problems(report), (std::set<std::string>{"behavior_packs/Scripted: needs-experiment"}));
  // The problem belongs to the pack, but its subject is the world lacking the experiment; "My
  // World", where the same pack is fine, is not named.
  EXPECT_EQ(f.Of(report, "behavior_packs/Scripted").problems[0].subject, "Old World");
}

}  // namespace
