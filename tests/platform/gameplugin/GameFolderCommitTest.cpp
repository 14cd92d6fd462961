// The change unit on its own: a change stopped after any of its moves is completed by the next
// recovery, one whose staged part went missing is taken back, and a record that is damaged or
// names paths outside the game's folder is set aside untouched. Also the deep trees an import may
// write, and the helper thread count.
#include "platform/gameplugin/GameFolderCommit.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestArchives.h"
#include "platform/fs/MoveAside.h"
#include "platform/gameplugin/InstalledPacks.h"
#include "platform/gameplugin/PackImporter.h"
#include "platform/gameplugin/UniqueFd.h"
#include "platform/gameplugin/UsableCores.h"
#include "platform/host/Log.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Lays out a game folder in the middle of an import: two installed packs, their new versions and a
// fresh pack, the last three still under .stage. Each file's text tells which version ended up
// where.
class GameFolderCommitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = tmp_.Path() / "com.mojang";
    QfTest::WriteBytes(game_ / "behavior_packs/Old BP/manifest.json", "old bp");
    QfTest::WriteBytes(game_ / "resource_packs/Old RP/manifest.json", "old rp");
    QfTest::WriteBytes(game_ / ".stage/new bp/manifest.json", "new bp");
    QfTest::WriteBytes(game_ / ".stage/new rp/manifest.json", "new rp");
    QfTest::WriteBytes(game_ / ".stage/fresh/manifest.json", "fresh");
  }
  // An update of both packs and one fresh pack, as an import makes it.
  Engine::GameFolderCommit Change() {
    Engine::GameFolderCommit change(game_, "test change");
    // The arguments are the staged copy, the place it goes to, and where the old copy is kept so
    // that the change can be taken back.
    change.Replace(game_ / ".stage/new bp", game_ / "behavior_packs/Old BP", game_ / ".stage/old-0");
    change.Replace(game_ / ".stage/new rp", game_ / "resource_packs/Old RP", game_ / ".stage/old-1");
    change.MoveIn(game_ / ".stage/fresh", game_ / "resource_packs/Fresh");
    // The staging folder also holds the old copies, so it may go only once the change can no
    // longer be taken back.
    change.Leftover(game_ / ".stage");
    return change;
  }
  std::string Read(const char* rel) {
    std::error_code ec;
    return fs::exists(game_ / rel, ec) ? QfTest::ReadBytes(game_ / rel) : "<none>";
  }
  // Runs the change in a child that dies after move `stop`, as a kill would leave it.
  void KillAfterMove(std::size_t stop) {
    // The change runs in a child so that it can die halfway while this process lives on to do the
    // recovery.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Engine::GameFolderCommit change = Change();
      change.afterMove = [stop](std::size_t i) {
        // _exit runs no destructors, so nothing is tidied up, and the child does not delete the
        // temporary folder the parent still uses. Reaching the end of Commit exits with 1 instead,
        // which the parent reports as a missed stop.
        if (i == stop) ::_exit(0);
      };
      change.Commit();
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child was to stop after move " << stop;
    // The record must have outlived the child, or the recovery under test would have nothing to
    // act on.
    ASSERT_TRUE(fs::exists(game_ / ".quillfen-intent.json"));
  }

  QfTest::TempDir tmp_;
  fs::path game_;
};

TEST_F(GameFolderCommitTest, AChangeStoppedAfterAnyMoveIsCompletedByTheNextRecovery) {
  // Change() makes three moves, so the stops are 0, 1 and 2. After the last one all packs are in
  // place and only the clean-up and the record remain.
  for (std::size_t stop = 0; stop < 3; ++stop) {
    SCOPED_TRACE("stopped after move " + std::to_string(stop));
    // Builds the folder anew, because each round deletes it at its end.
    SetUp();
    KillAfterMove(stop);
    Engine::LogCapture log;
    Engine::RecoverGameFolder(game_);
    EXPECT_EQ(Read("behavior_packs/Old BP/manifest.json"), "new bp");
    EXPECT_EQ(Read("resource_packs/Old RP/manifest.json"), "new rp");
    EXPECT_EQ(Read("resource_packs/Fresh/manifest.json"), "fresh");
    EXPECT_FALSE(fs::exists(game_ / ".stage")) << "the leftovers go";
    EXPECT_FALSE(fs::exists(game_ / ".quillfen-intent.json"));
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_THAT(log.Records()[0].message, HasSubstr("Completed the interrupted test change"));
    fs::remove_all(game_);
  }
}

TEST_F(GameFolderCommitTest, AChangeWhoseStagedPartIsGoneIsTakenBack) {
  // At this point only the behavior pack has been updated; its old copy waits in the staging
  // folder.
  KillAfterMove(0);
  // The fresh pack's staged copy vanished (a user cleaning hidden folders): the change cannot be
  // completed, so the update made is taken back.
  fs::remove_all(game_ / ".stage/fresh");
  Engine::LogCapture log;
  Engine::RecoverGameFolder(game_);
  EXPECT_EQ(Read("behavior_packs/Old BP/manifest.json"), "old bp");
  EXPECT_EQ(Read("resource_packs/Old RP/manifest.json"), "old rp");
  EXPECT_EQ(Read("resource_packs/Fresh/manifest.json"), "<none>");
  EXPECT_FALSE(fs::exists(game_ / ".quillfen-intent.json"));
  ASSERT_EQ(log.Records().size(), 1u);
  EXPECT_THAT(log.Records()[0].message, HasSubstr("Took back the interrupted test change"));
}

TEST_F(GameFolderCommitTest, ARecordThatIsDamagedOrLeavesTheGameFolderIsSetAsideUntouched) {
  const fs::path outside = tmp_.Path() / "elsewhere";
  QfTest::WriteBytes(outside / "keep.txt", "keep");
  struct Case {
    const char* name;
    std::string record;
  };
  const std::string id = R"("moving": [1, 2])";
  // The folder the second case names really exists beside the game folder, so a recovery that
  // followed the path would move keep.txt away. The game folder is not rebuilt between cases, as
  // none of them may change a pack.
  const Case cases[] = {
      {"not JSON", "{\"moves\": ["},
      {"a path above the game folder",
       R"({"moves": [{"kind": "move", "from": "../elsewhere", "to": "resource_packs/x", )" + id + R"(}], "leftovers": []})"},
      {"an absolute leftover", R"({"moves": [], "leftovers": [")" + outside.string() + R"("]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QfTest::WriteBytes(game_ / ".quillfen-intent.json", c.record);
    Engine::LogCapture log;
    Engine::RecoverGameFolder(game_);
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_EQ(Read("resource_packs/Old RP/manifest.json"), "old rp");
    // The record has to leave this name, or each later recovery would meet it again.
    EXPECT_FALSE(fs::exists(game_ / ".quillfen-intent.json"));
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, Engine::LogLevel::Error);
    EXPECT_THAT(log.Records()[0].message, HasSubstr("set aside as"));
  }
}

TEST_F(GameFolderCommitTest, AFailedMoveTakesBackTheOnesBefore) {
  // A folder cannot be renamed over a plain file, so the third move fails after both updates were
  // made, and these have to be undone within the same Commit.
  QfTest::WriteBytes(game_ / "resource_packs/Fresh", "a file where the fresh pack would go");
  Engine::GameFolderCommit change = Change();
  EXPECT_THROW(change.Commit(), Engine::CommitError);
  EXPECT_EQ(Read("behavior_packs/Old BP/manifest.json"), "old bp");
  EXPECT_EQ(Read("resource_packs/Old RP/manifest.json"), "old rp");
  EXPECT_FALSE(fs::exists(game_ / ".quillfen-intent.json"));
}

// A pack with a path of 5,000 bytes in 20 folders, longer than any path the kernel takes whole:
// imported, updated (its old copy deleted) and removed like any other.
TEST(DeepPaths, APathLongerThanTheKernelTakesIsImportedUpdatedAndDeleted) {
  QfTest::TempDir tmp;
  const fs::path game = tmp.Path() / "com.mojang";
  fs::create_directories(game);
  std::vector<std::string> parts;
  std::string deep;
  for (int i = 0; i < 20; ++i) {
    // Each name has 249 bytes, within the usual limit of 255 for one name. Twenty of them with
    // their slashes make 5,000 bytes, and "leaf.txt" brings the path to 5,008, above Linux's limit
    // of 4,096.
    parts.push_back(std::string(249, static_cast<char>('a' + i)));
    deep += parts.back() + "/";
  }
  deep += "leaf.txt";
  ASSERT_GT(deep.size(), 5000u);
  // The uuid stays the same across calls, so the second import is an update. The leaf holds the
  // version text, which shows whose tree is in place.
  auto pack = [&](const char* version) {
    QfTest::ManifestFields f;
    f.name = "Deep";
    f.uuid = "eeeeeeee-0000-4000-8000-000000000001";
    f.version = version;
    const fs::path file = tmp.Path() / (std::string("deep-") + version + ".mcpack");
    QfTest::WriteBytes(file, QfTest::MakeZip({{"manifest.json", QfTest::Manifest(f)}, {deep, version}}));
    return file;
  };
  // Reads the leaf one folder at a time.
  auto leaf = [&](const fs::path& packDir) {
    Engine::UniqueFd fd(::open(packDir.c_str(), O_RDONLY | O_DIRECTORY));
    // Each folder is opened relative to the one before, so no call gets the whole path. The next
    // descriptor is obtained before the assignment gives up the current one.
    for (const std::string& p : parts) fd = Engine::UniqueFd(::openat(fd.Get(), p.c_str(), O_RDONLY | O_DIRECTORY));
    Engine::UniqueFd file(::openat(fd.Get(), "leaf.txt", O_RDONLY));
    char buffer[64] = {};
    ssize_t n = file.Get() < 0 ? -1 : ::read(file.Get(), buffer, sizeof buffer);
    return n < 0 ? std::string("<unreadable>") : std::string(buffer, static_cast<std::size_t>(n));
  };
  Engine::GamePluginSettings settings;
  settings.gameDir = game;
  Engine::ImportResult first = Engine::ImportFile(pack("[1, 0, 0]"), "", settings);
  ASSERT_TRUE(first.ok) << first.message;
  EXPECT_EQ(leaf(game / "resource_packs/Deep"), "[1, 0, 0]");
  Engine::ImportResult second = Engine::ImportFile(pack("[1, 1, 0]"), "", settings);
  ASSERT_TRUE(second.ok) << second.message;
  EXPECT_EQ(leaf(game / "resource_packs/Deep"), "[1, 1, 0]");
  // The update had to delete the old deep tree as well; a staging folder left here would mean that
  // it failed.
  for (const auto& e : fs::directory_iterator(game))
    EXPECT_FALSE(e.path().filename().string().starts_with(".quillfen")) << "left over: " << e.path();
  EXPECT_EQ(Engine::Fs::RemoveTree(game / "resource_packs/Deep"), 0);
  EXPECT_FALSE(fs::exists(game / "resource_packs/Deep"));
}

TEST(UsableCores, FollowsTheAffinitySetNotTheMachine) {
  // The affinity is narrowed in a child, so the rest of the test run keeps its processors.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    // Exit code 77 tells the parent that CPU 0 is not available to this process, as in a
    // restricted container. That leads to a skip, not a failure.
    if (::sched_setaffinity(0, sizeof one, &one) != 0) ::_exit(77);
    ::_exit(Engine::UsableCores() == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "CPU 0 is not ours to run on";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "with only CPU 0 allowed, one helper is all that can run";
  // Checked in the parent with its own affinity: the count must never be zero, or no helper would
  // run.
  EXPECT_GE(Engine::UsableCores(), 1u);
}

}  // namespace
