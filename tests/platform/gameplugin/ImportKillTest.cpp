// An import killed with SIGKILL half way must leave nothing the game or the listing would take
// for a pack, and must not get in the way of the next import.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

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

// Runs one import in a process of its own, started by KillsLandInsideImports with a shim that
// makes file creation slow; skipped when run on its own.
TEST(ImportKill, ChildImport) {
  const char* input = std::getenv("QF_KILL_INPUT");
  const char* game = std::getenv("QF_KILL_GAME");
  const char* fd = std::getenv("QF_KILL_FD");
  if (!input || !game || !fd) GTEST_SKIP() << "only run by ImportKill.KillsLandInsideImports";
  const int out = std::atoi(fd);
  Engine::GamePluginSettings settings;
  settings.gameDir = game;
  (void)!::write(out, "s", 1);
  Engine::ImportResult result = Engine::ImportFile(input, "", settings);
  (void)!::write(out, result.ok ? "d" : "f", 1);
  ::_exit(0);
}

class KillRounds {
 public:
  KillRounds(fs::path input, fs::path game) : input_(std::move(input)), game_(std::move(game)) {}

  // Starts a child import; returns its pid once it is about to import, and the pipe to watch.
  pid_t Start(int& watch) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    std::vector<std::string> env;
    // The shim comes before the sanitizer's runtime: tell it so, keeping the options already set.
    std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
    for (char** e = environ; *e; ++e) {
      std::string_view entry(*e);
      if (entry.rfind("ASAN_OPTIONS=", 0) == 0) asan += ":" + std::string(entry.substr(13));
      else env.emplace_back(entry);
    }
    env.push_back("LD_PRELOAD=" QF_SLOW_CREATES);
    env.push_back("QF_SLOW_CREATE_US=1500");
    env.push_back(asan);
    env.push_back("QF_KILL_INPUT=" + input_.string());
    env.push_back("QF_KILL_GAME=" + game_.string());
    env.push_back("QF_KILL_FD=" + std::to_string(fds[1]));
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string(), filter = "--gtest_filter=ImportKill.ChildImport";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = ::fork();
    if (pid == 0) {
      ::fcntl(fds[1], F_SETFD, 0);
      ::execve(argv[0], argv, envp.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    watch = fds[0];
    char c = 0;
    if (pid < 0 || ::read(watch, &c, 1) != 1 || c != 's') return -1;
    return pid;
  }

  // What the child said after 's': "d" when it finished the import, "" when it was killed first.
  static std::string Rest(int watch) {
    std::string rest;
    char buffer[8];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) rest.append(buffer, static_cast<std::size_t>(n));
    ::close(watch);
    return rest;
  }

 private:
  fs::path input_, game_;
};

// Kills at random moments of an import slowed down from outside: each must leave either
// no pack or the whole pack, and the import after them all must be clean.
TEST(ImportKill, KillsLandInsideImports) {
  QfTest::TempDir tmp;
  const fs::path game = tmp.Path() / "com.mojang";
  const fs::path packs = game / "resource_packs";
  fs::create_directories(packs);
  QfTest::ManifestFields f;
  f.name = "Many Pictures";
  std::vector<QfTest::ZipItem> items = {{"manifest.json", QfTest::Manifest(f)}};
  std::mt19937 random(11);
  for (int i = 0; i < 300; ++i) {
    std::string data(2048, '\0');
    for (char& c : data) c = static_cast<char>(random());
    items.push_back({"textures/p" + std::to_string(i % 10) + "/" + std::to_string(i) + ".png", data});
  }
  const fs::path input = tmp.Path() / "many.mcpack";
  QfTest::WriteBytes(input, QfTest::MakeZip(items));
  KillRounds rounds(input, game);

  auto installed = [&] { return Engine::ListInstalledPacks(game, Engine::PackKind::Resource); };
  auto clear = [&] {
    for (const auto& e : fs::directory_iterator(packs))
      if (e.path().filename().string()[0] != '.') fs::remove_all(e.path());
  };
  // How long one slowed import takes here, so the kills can be spread over it.
  double seconds = 1e9;
  for (int i = 0; i < 3; ++i) {
    int watch = -1;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = rounds.Start(watch);
    ASSERT_GT(pid, 0);
    std::string rest = KillRounds::Rest(watch);
    seconds = std::min(seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_EQ(rest, "d") << "the child import failed";
    clear();
  }

  // Rounds until 25 kills landed inside an import: on a loaded machine the import's pace
  // varies, and a kill that lands after the end proves nothing but costs nothing either.
  int inside = 0;
  int round = 0;
  for (; round < 90 && inside < 25; ++round) {
    int watch = -1;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = rounds.Start(watch);
    ASSERT_GT(pid, 0);
    // Within the first half of the shortest import seen, so that a slow calibration does not
    // push the kills past the end.
    std::this_thread::sleep_for(std::chrono::duration<double>(
        std::uniform_real_distribution<double>(0.0, 0.5 * seconds)(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const bool finished = KillRounds::Rest(watch) == "d";
    if (finished)
      seconds = std::min(seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    else
      ++inside;
    auto now = installed();
    ASSERT_LE(now.size(), 1u);
    for (const auto& pack : now) {
      EXPECT_EQ(QfTest::TreeOf(pack.path).size(), 1 + 10 + 300 + 1) << "a pack in place is whole";
    }
    clear();
  }
  std::cout << "kills inside an import: " << inside << " of " << round << " (the shortest import took "
            << seconds << " s)\n";
  ::testing::Test::RecordProperty("kills_inside", inside);
  EXPECT_GE(inside, 25);

  Engine::GamePluginSettings settings;
  settings.gameDir = game;
  Engine::ImportResult result = Engine::ImportFile(input, "", settings);
  ASSERT_TRUE(result.ok) << result.message;
  ASSERT_EQ(installed().size(), 1u);
  for (const auto& [path, digest] : QfTest::DigestsOf(installed()[0].path)) {
    auto it = std::find_if(items.begin(), items.end(), [&](const QfTest::ZipItem& i) { return i.name == path; });
    ASSERT_NE(it, items.end()) << path;
    EXPECT_EQ(digest, QfTest::Digest(it->data)) << path;
  }
  for (const std::string& path : QfTest::TreeOf(game))
    EXPECT_EQ(path.find(".quillfen-"), std::string::npos) << "left over: " << path;
}

}  // namespace
