// What My packs and a pack's page are given of a game folder: the order, the doctor's findings
// in the screens' terms, who needs a pack, and which worlds a pack can be turned on in.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "PackTestSupport.h"
#include "packs/PackInventory.h"
#include "platform/gameplugin/GameFolderCommit.h"

namespace {

using namespace QfPacks;
using Engine::PackKind;
using Engine::PackStatus;

// Hands the doctor an explicit, empty list of game folders, so a result depends on the folder the
// test wrote and not on the machine it runs on.
Engine::DoctorOptions Options() {
  Engine::DoctorOptions options;
  options.gameFolders = std::vector<fs::path>{};  // no second launcher on this machine
  return options;
}

// The reference points into the inventory passed in, which must outlive it. An unknown name
// throws, which gtest reports as a failure of that test; of several packs with one name, the first
// is returned.
const Quillfen::PackRow& Named(const Quillfen::PackInventory& inventory, const std::string& name) {
  for (const auto& p : inventory.packs)
    if (p.name == name) return p;
  throw std::runtime_error("no pack named " + name);
}

TEST(PackInventoryTest, PacksComeByKindThenNameWithWhatTheScreensShow) {
  fs::path game = TempFolder("inventory");
  // The second uuid is a dependency: Zeta Tools needs Uuid(2), which is Zeta Looks below. This one
  // link is checked from both ends, as a dependency that is present and as neededBy.
  WritePack(game, "behavior_packs", "zeta", "Zeta Tools", Uuid(1), Uuid(2));
  WritePack(game, "behavior_packs", "alpha", "alpha lights", Uuid(3));
  WritePack(game, "development_behavior_packs", "dev", "Beta Dev", Uuid(4));
  WritePack(game, "resource_packs", "looks", "Zeta Looks", Uuid(2));
  // The world's list names Uuid(1) at the version WritePack gives its packs, which is what turns
  // Zeta Tools on in Beach.
  WriteWorld(game, "w1", "Beach", R"([{"pack_id": ")" + Uuid(1) + R"(", "version": [1, 0, 0]}])");
  WriteWorld(game, "w0", "Abyss");
  // There is no levelname.txt either, so the world is listed under its folder's name.
  fs::create_directories(game / "minecraftWorlds" / "broken");  // no level.dat: damaged

  Quillfen::PackInventory inventory = Quillfen::ReadPackInventory(game, Options());
  ASSERT_TRUE(inventory.gameFolderFound);
  std::vector<std::string> order;
  for (const auto& p : inventory.packs) order.push_back(p.name);
  // Kind decides before name, so Zeta Tools comes ahead of Zeta Looks. A plain byte comparison
  // would put "Beta Dev" before "alpha lights", because capitals sort below small letters.
  EXPECT_EQ(order, (std::vector<std::string>{"alpha lights", "Beta Dev", "Zeta Tools", "Zeta Looks", "Abyss", "Beach",
                                             "broken"}))
      << "behaviour packs (development ones among them), resource packs, worlds; names ignore case";

  const auto& tools = Named(inventory, "Zeta Tools");
  EXPECT_EQ(tools.status, PackStatus::OnInWorlds);
  // The size is asserted before the element is read, so a wrong count ends the test instead of
  // indexing past the end.
  ASSERT_EQ(tools.worlds.size(), 1u);
  EXPECT_EQ(tools.worlds[0].name, "Beach");
  EXPECT_EQ(tools.worlds[0].folderName, "w1");
  ASSERT_EQ(tools.dependencies.size(), 1u);
  EXPECT_TRUE(tools.dependencies[0].present);
  EXPECT_EQ(tools.dependencies[0].name, "Zeta Looks");
  EXPECT_EQ(tools.description, "About Zeta Tools.");
  EXPECT_TRUE(tools.enableable() && tools.removable());

  EXPECT_EQ(Named(inventory, "Zeta Looks").neededBy, std::vector<std::string>{"Zeta Tools"});
  EXPECT_TRUE(Named(inventory, "Beta Dev").development);

  const auto& alpha = Named(inventory, "alpha lights");
  // A pack that is on in no world still has the status Fine; the finding is listed among its
  // problems without changing the status.
  EXPECT_EQ(alpha.status, PackStatus::Fine);
  ASSERT_EQ(alpha.problems.size(), 1u);
  EXPECT_EQ(alpha.problems[0].code, Engine::ProblemCode::NotOnInAnyWorld);

  const auto& broken = Named(inventory, "broken");
  EXPECT_EQ(broken.status, PackStatus::Damaged);
  EXPECT_FALSE(broken.removable()) << "worlds are not removed here";
  // The picker offers the worlds a pack can be turned on in: not one the game cannot open.
  std::vector<std::string> worlds;
  // The damaged world is among the packs above but not in this list.
  for (const auto& w : inventory.worlds) worlds.push_back(w.name);
  EXPECT_EQ(worlds, (std::vector<std::string>{"Abyss", "Beach"}));
  fs::remove_all(game);
}

TEST(PackInventoryTest, AMissingPackAndAMissingFolderAreSaidAsSuch) {
  fs::path game = TempFolder("missing");
  // No folder is written for Uuid(8), the dependency, so there is no manifest from which its name
  // could be read.
  WritePack(game, "behavior_packs", "stray", "Stray", Uuid(7), Uuid(8));
  Quillfen::PackInventory inventory = Quillfen::ReadPackInventory(game, Options());
  ASSERT_EQ(inventory.packs.size(), 1u);
  const auto& stray = inventory.packs[0];
  EXPECT_EQ(stray.status, PackStatus::Needs);
  EXPECT_EQ(stray.needs, Uuid(8)) << "a pack nobody installed is known only by its uuid";
  EXPECT_FALSE(stray.needsExperiment);
  ASSERT_FALSE(stray.problems.empty());
  EXPECT_EQ(stray.problems[0].code, Engine::ProblemCode::MissingDependency);
  EXPECT_EQ(stray.problems[0].detail, Uuid(8));

  // The path was never created. The read reports that through gameFolderFound and an empty list
  // rather than by throwing.
  Quillfen::PackInventory none = Quillfen::ReadPackInventory(game / "nowhere", Options());
  EXPECT_FALSE(none.gameFolderFound);
  EXPECT_TRUE(none.packs.empty());
  fs::remove_all(game);
}

}  // namespace

namespace {

// A change of two packs that a killed process left after its first move: the screens see both
// packs, never one of them.
TEST(PackInventoryTest, AChangeLeftHalfDoneIsSettledBeforeTheScreensSeeIt) {
  fs::path game = TempFolder("inventory-half");
  WritePack(game, ".quillfen-import-test", "bp", "Half BP", Uuid(1), Uuid(2));
  WritePack(game, ".quillfen-import-test", "rp", "Half RP", Uuid(2));
  fs::create_directories(game / "behavior_packs");
  fs::create_directories(game / "resource_packs");
  const fs::path staged = game / ".quillfen-import-test";
  // The commit runs in a forked child so that the process can really die halfway, while the parent
  // lives on to read the folder that was left.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Engine::GameFolderCommit change(game, "test import");
    change.MoveIn(staged / "bp", game / "behavior_packs" / "bp");
    change.MoveIn(staged / "rp", game / "resource_packs" / "rp");
    // Index 0 is the first move, so the child stops with "bp" moved and "rp" still staged. _exit
    // runs no destructors or exit handlers, so the change gets no chance to tidy up after itself,
    // as with a killed process.
    change.afterMove = [](std::size_t i) {
      if (i == 0) ::_exit(0);
    };
    // If Commit returns or throws, the child exits with 1 and the parent's check fails. Either way
    // it must leave through _exit, or it would carry on running the tests as a second copy of the
    // process.
    try {
      change.Commit();
    } catch (...) {
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the change was to stop after its first move";

  // Both packs are expected, so the read has to end with the interrupted change carried through,
  // not with its first move alone.
  Quillfen::PackInventory inventory = Quillfen::ReadPackInventory(game, Options());
  std::vector<std::string> names;
  for (const auto& p : inventory.packs) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Half BP", "Half RP"}));
}

}  // namespace
