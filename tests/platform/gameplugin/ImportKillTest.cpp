// An import killed with SIGKILL half way must leave nothing the game or the listing would take
// for a pack, and must not get in the way of the next import.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>

#include "TestArchives.h"
#include "platform/gameplugin/InstalledPacks.h"
#include "platform/gameplugin/PackImporter.h"

namespace {

namespace fs = std::filesystem;

std::string BigPack(const std::string& uuid) {
  QfTest::ManifestFields f;
  f.name = "Big Pictures";
  f.uuid = uuid;
  std::vector<QfTest::ZipItem> items = {{"manifest.json", QfTest::Manifest(f)}};
  std::mt19937 random(7);
  for (int i = 0; i < 16; ++i) {
    std::string data(256 * 1024, '\0');
    for (char& c : data) c = static_cast<char>(random());
    items.push_back({"textures/big" + std::to_string(i) + ".png", data});
  }
  return QfTest::MakeZip(items);
}

TEST(ImportKill, KilledImportLeavesNoPackAndTheNextImportSucceeds) {
  QfTest::TempDir tmp;
  const fs::path game = tmp.Path() / "com.mojang";
  fs::create_directories(game / "resource_packs");
  const fs::path input = tmp.Path() / "big.mcpack";
  const std::string uuid = QfTest::FreshUuid();
  QfTest::WriteBytes(input, BigPack(uuid));
  Engine::GamePluginSettings settings;
  settings.gameDir = game;

  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    // Once a good part is written, tell the parent and wait to be killed.
    Engine::ImportFile(input, "", settings, [&](std::uint64_t bytes) {
      if (bytes < 1024 * 1024) return;
      char c = 'k';
      (void)!::write(pipeFds[1], &c, 1);
      for (;;) ::pause();
    });
    ::_exit(3);  // the import finished before the hook fired: the parent fails the test
  }
  ::close(pipeFds[1]);
  char c = 0;
  ASSERT_EQ(::read(pipeFds[0], &c, 1), 1) << "the child finished without reaching the hook";
  ::close(pipeFds[0]);
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  bool leftover = false;
  for (const auto& e : fs::directory_iterator(game))
    leftover = leftover || e.path().filename().string().rfind(".quillfen-import-", 0) == 0;
  EXPECT_TRUE(leftover) << "the child was meant to be killed in the middle of unpacking";
  EXPECT_TRUE(fs::is_empty(game / "resource_packs"));
  EXPECT_TRUE(Engine::ListInstalledPacks(game, Engine::PackKind::Resource).empty());

  Engine::ImportResult result = Engine::ImportFile(input, "", settings);
  ASSERT_TRUE(result.ok) << result.message;
  auto packs = Engine::ListInstalledPacks(game, Engine::PackKind::Resource);
  ASSERT_EQ(packs.size(), 1u);
  EXPECT_EQ(packs[0].manifest.uuid, uuid);
  for (const auto& e : fs::directory_iterator(game))
    EXPECT_NE(e.path().filename().string().rfind(".quillfen-import-", 0), 0u) << "stale " << e.path();
}

}  // namespace
