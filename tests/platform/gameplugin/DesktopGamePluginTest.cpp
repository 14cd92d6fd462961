#include "platform/gameplugin/DesktopGamePlugin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>

#include "DesktopTestSupport.h"
#include "TestArchives.h"
#include "platform/gameplugin/ChildProcesses.h"
#include "platform/gameplugin/InstalledPacks.h"
#include "platform/host/Log.h"
#include "platform/host/OutsideWork.h"

namespace {

namespace fs = std::filesystem;
using Engine::DesktopGamePlugin;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class RecordingCallback : public DesktopGamePlugin::Callback {
 public:
  void OnSuccess() override { Record(true, {}); }
  void OnError(std::string message) override { Record(false, std::move(message)); }

  bool WaitForCall() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return successes + errors > 0; });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  int successes = 0;
  int errors = 0;
  std::string message;
  std::thread::id thread;
  int inFlightDuringCall = -1;

 private:
  void Record(bool ok, std::string text) {
    std::lock_guard lock(mutex_);
    (ok ? successes : errors)++;
    message = std::move(text);
    thread = std::this_thread::get_id();
    inFlightDuringCall = Engine::OutsideWork::InFlight();
    changed_.notify_all();
  }
};

class DesktopGamePluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = tmp_.Path() / "com.mojang";
    fs::create_directories(game_);
    settings_.gameDir = game_;
    QfTest::ManifestFields f;
    f.name = "Plugin Pack";
    pack_ = tmp_.Path() / "addons" / "plugin.mcpack";
    QfTest::WriteBytes(pack_, QfTest::MakeZip({{"manifest.json", QfTest::Manifest(f)}}));
  }
  QfTest::TempDir tmp_;
  fs::path game_;
  fs::path pack_;
  Engine::GamePluginSettings settings_;
  Engine::LogCapture log_;
};

TEST_F(DesktopGamePluginTest, ApplyModCallsBackOnceFromAWorkerWhileTheWorkIsCounted) {
  const int before = Engine::OutsideWork::InFlight();
  auto callback = std::make_shared<RecordingCallback>();
  {
    DesktopGamePlugin plugin(settings_);
    plugin.Init();
    plugin.SetCallbacks(callback);
    plugin.ApplyMod(pack_.string(), "", "org.example.app.provider");
    ASSERT_TRUE(callback->WaitForCall());
  }
  EXPECT_EQ(callback->successes, 1);
  EXPECT_EQ(callback->errors, 0) << callback->message;
  EXPECT_NE(callback->thread, std::this_thread::get_id());
  EXPECT_GT(callback->inFlightDuringCall, before) << "the token must be held until the callback returns";
  EXPECT_EQ(Engine::OutsideWork::InFlight(), before);
  EXPECT_TRUE(fs::is_directory(game_ / "resource_packs/Plugin Pack"));
}

TEST_F(DesktopGamePluginTest, FailedImportCallsOnErrorOnceWithTheReason) {
  auto callback = std::make_shared<RecordingCallback>();
  {
    DesktopGamePlugin plugin(settings_);
    plugin.SetCallbacks(callback);
    plugin.ApplyMod((tmp_.Path() / "addons" / "missing.mcpack").string(), "", "p");
    ASSERT_TRUE(callback->WaitForCall());
  }
  EXPECT_EQ(callback->successes, 0);
  EXPECT_EQ(callback->errors, 1);
  EXPECT_THAT(callback->message, HasSubstr("The file was not found"));
}

TEST_F(DesktopGamePluginTest, SaveNameNamesTheFolderAndASecondApplySucceedsAsAlreadyInstalled) {
  auto callback = std::make_shared<RecordingCallback>();
  auto second = std::make_shared<RecordingCallback>();
  {
    DesktopGamePlugin plugin(settings_);
    plugin.SetCallbacks(callback);
    plugin.ApplyMod(pack_.string(), "Saved Under This", "p");
    ASSERT_TRUE(callback->WaitForCall());
    plugin.SetCallbacks(second);
    plugin.ApplyMod(pack_.string(), "Saved Under This", "p");
    ASSERT_TRUE(second->WaitForCall());
  }
  EXPECT_EQ(callback->successes, 1);
  EXPECT_TRUE(fs::is_directory(game_ / "resource_packs/Saved Under This"));
  // The pack is in place, so the second install succeeded too, without a second folder.
  EXPECT_EQ(second->successes, 1);
  EXPECT_EQ(second->errors, 0);
  EXPECT_FALSE(fs::exists(game_ / "resource_packs/Saved Under This (2)"));
}

// A newer build of the same add-on, put in by hand or by "quillfen import", is what the game
// uses: the app's older copy is not put over it, and the install counts as done, not as a
// failure that tells the user to try again.
TEST_F(DesktopGamePluginTest, ANewerVersionInPlaceIsInstalledAndKeptWhileAPartlyNewerAddonAddsTheRest) {
  QfTest::ManifestFields older;
  older.name = "Lantern";
  older.uuid = QfTest::FreshUuid();
  QfTest::ManifestFields newer = older;
  newer.version = "[1, 2, 0]";
  QfTest::WriteBytes(game_ / "resource_packs/Lantern/manifest.json", QfTest::Manifest(newer));
  const fs::path addon = tmp_.Path() / "addons" / "lantern.mcpack";
  QfTest::WriteBytes(addon, QfTest::MakeZip({{"manifest.json", QfTest::Manifest(older)}}));
  QfTest::ManifestFields other;
  other.name = "Lantern Extras";
  const fs::path partly = tmp_.Path() / "addons" / "partly.mcaddon";
  QfTest::WriteBytes(partly, QfTest::MakeZip({{"a.mcpack", QfTest::MakeZip({{"manifest.json", QfTest::Manifest(older)}})},
                                              {"b.mcpack", QfTest::MakeZip({{"manifest.json", QfTest::Manifest(other)}})}}));

  auto callback = std::make_shared<RecordingCallback>();
  auto second = std::make_shared<RecordingCallback>();
  {
    DesktopGamePlugin plugin(settings_);
    plugin.SetCallbacks(callback);
    plugin.ApplyMod(addon.string(), "Lantern", "p");
    ASSERT_TRUE(callback->WaitForCall());
    plugin.SetCallbacks(second);
    plugin.ApplyMod(partly.string(), "Lantern", "p");
    ASSERT_TRUE(second->WaitForCall());
  }
  EXPECT_EQ(callback->successes, 1);
  EXPECT_EQ(callback->errors, 0) << callback->message;
  EXPECT_EQ(second->successes, 1) << second->message;
  auto packs = Engine::ListInstalledPacks(game_, Engine::PackKind::Resource);
  ASSERT_EQ(packs.size(), 2u);
  for (const auto& pack : packs)
    EXPECT_EQ(pack.manifest.version.ToString(), pack.manifest.name == "Lantern" ? "1.2.0" : "1.0.0") << pack.manifest.name;
}

TEST_F(DesktopGamePluginTest, DestroyingThePluginWaitsForRunningImports) {
  auto callback = std::make_shared<RecordingCallback>();
  {
    DesktopGamePlugin plugin(settings_);
    plugin.SetCallbacks(callback);
    for (int i = 0; i < 4; ++i) plugin.ApplyMod(pack_.string(), "Copy", "p");
  }
  // One import places the pack; the others find it in place, which counts as installed.
  EXPECT_EQ(callback->successes + callback->errors, 4);
  EXPECT_EQ(callback->successes, 4);
}

TEST_F(DesktopGamePluginTest, GameIsInstalledWhenItsDataFolderExists) {
  EXPECT_TRUE(DesktopGamePlugin(settings_).IsMcpeInstalled());
  settings_.gameDir = tmp_.Path() / "elsewhere" / "com.mojang";
  EXPECT_FALSE(DesktopGamePlugin(settings_).IsMcpeInstalled());
}

class DesktopAppsTest : public DesktopGamePluginTest {
 protected:
  void SetUp() override {
    DesktopGamePluginTest::SetUp();
    home_ = std::make_unique<QfTest::ScopedEnv>("XDG_DATA_HOME", (tmp_.Path() / "data").string());
    dirs_ = std::make_unique<QfTest::ScopedEnv>("XDG_DATA_DIRS", (tmp_.Path() / "system").string());
    path_ = std::make_unique<QfTest::ScopedEnv>("PATH", (tmp_.Path() / "bin").string());
    fake_ = tmp_.Path() / "programs" / "launcher";
    QfTest::WriteRecordingProgram(fake_);
    QfTest::WriteRecordingProgram(tmp_.Path() / "bin" / "plaintool");
    WriteEntry(tmp_.Path() / "data/applications/org.example.Game.desktop",
               "Exec=" + fake_.string() + " --play %U \"two words\" 100%%\n");
    WriteEntry(tmp_.Path() / "system/applications/org.example.Removed.desktop", "Exec=" + fake_.string() + "\n");
    WriteEntry(tmp_.Path() / "data/applications/org.example.Removed.desktop", "Exec=/bin/true\nHidden=true\n");
  }
  static void WriteEntry(const fs::path& file, const std::string& keys) {
    QfTest::WriteBytes(file, "[Desktop Entry]\nType=Application\nName=Game\n" + keys + "[Desktop Action x]\nExec=/bin/false\n");
  }
  std::unique_ptr<QfTest::ScopedEnv> home_, dirs_, path_;
  fs::path fake_;
};

TEST_F(DesktopAppsTest, AppsAreDesktopEntriesOrProgramsOnPath) {
  DesktopGamePlugin plugin(settings_);
  EXPECT_TRUE(plugin.IsAppInstalled("org.example.Game"));
  EXPECT_TRUE(plugin.IsAppInstalled("plaintool"));
  EXPECT_FALSE(plugin.IsAppInstalled("org.example.Removed")) << "Hidden=true hides the system entry";
  EXPECT_FALSE(plugin.IsAppInstalled("org.example.Missing"));
  for (const char* odd : {"", "../data/applications/org.example.Game", "-rf", ".hidden", "a/b"})
    EXPECT_FALSE(plugin.IsAppInstalled(odd)) << odd;
}

TEST_F(DesktopAppsTest, OpenStartsTheEntrysCommandWithoutFieldCodes) {
  DesktopGamePlugin plugin(settings_);
  plugin.OpenAppByName("org.example.Game");
  ASSERT_TRUE(Engine::ChildProcesses::WaitAll(std::chrono::seconds(10)));
  EXPECT_THAT(QfTest::RecordedArguments(fake_), ::testing::Optional(ElementsAre("--play", "two words", "100%")));

  plugin.OpenAppByName("plaintool");
  ASSERT_TRUE(Engine::ChildProcesses::WaitAll(std::chrono::seconds(10)));
  EXPECT_TRUE(QfTest::RecordedArguments(tmp_.Path() / "bin" / "plaintool"));

  plugin.OpenAppByName("org.example.Missing");
  plugin.OpenAppByName("-rf");
  EXPECT_TRUE(log_.Contains("no application named \"org.example.Missing\""));
  EXPECT_TRUE(log_.Contains("refused the name \"-rf\""));
}

TEST_F(DesktopAppsTest, HeadlessRunsLogInsteadOfStarting) {
  settings_.headless = true;
  DesktopGamePlugin plugin(settings_);
  plugin.OpenAppByName("org.example.Game");
  ASSERT_TRUE(Engine::ChildProcesses::WaitAll(std::chrono::seconds(10)));
  EXPECT_FALSE(QfTest::RecordedArguments(fake_));
  EXPECT_TRUE(log_.Contains("Open app: org.example.Game"));
}

TEST(GamePluginSettings, DefaultGameFolderFollowsTheLauncher) {
  QfTest::TempDir tmp;
  QfTest::ScopedEnv home("HOME", (tmp.Path() / "home").string());
  const fs::path suffix = fs::path("mcpelauncher") / "games" / "com.mojang";
  {
    QfTest::ScopedEnv xdg("XDG_DATA_HOME", (tmp.Path() / "xdg").string());
    EXPECT_EQ(Engine::GamePluginSettings::DefaultGameDir(), tmp.Path() / "xdg" / suffix) << "nothing exists yet";
    fs::create_directories(tmp.Path() / "home/.local/share" / suffix);
    EXPECT_EQ(Engine::GamePluginSettings::DefaultGameDir(), tmp.Path() / "home/.local/share" / suffix);
    fs::create_directories(tmp.Path() / "xdg" / suffix);
    EXPECT_EQ(Engine::GamePluginSettings::DefaultGameDir(), tmp.Path() / "xdg" / suffix);
  }
  QfTest::ScopedEnv relative("XDG_DATA_HOME", "relative/path");
  EXPECT_EQ(Engine::GamePluginSettings::DefaultGameDir(), tmp.Path() / "home/.local/share" / suffix);
}

}  // namespace
