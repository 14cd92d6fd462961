#include "platform/gameplugin/ContentOpener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DesktopTestSupport.h"
#include "TestArchives.h"
#include "platform/gameplugin/ChildProcesses.h"
#include "platform/host/Log.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ContentOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_ = tmp_.Path() / "bin" / "qf-fake-opener";
    QfTest::WriteRecordingProgram(fake_);
    settings_.openerProgram = fake_.string();
  }
  std::optional<std::vector<std::string>> Recorded() {
    EXPECT_TRUE(Engine::ChildProcesses::WaitAll(std::chrono::seconds(10)));
    return QfTest::RecordedArguments(fake_);
  }
  QfTest::TempDir tmp_;
  fs::path fake_;
  Engine::GamePluginSettings settings_;
  Engine::LogCapture log_;
};

TEST_F(ContentOpenerTest, PassesThePathAsOneArgumentWithoutAShell) {
  const std::string path = (tmp_.Path() / "my mod; rm -rf $(echo x) 'q\".mcaddon").string();
  EXPECT_TRUE(Engine::ContentOpener(settings_).Open(path));
  EXPECT_THAT(Recorded(), ::testing::Optional(ElementsAre(path)));
}

TEST_F(ContentOpenerTest, FindsTheOpenerOnPathAndMakesRelativePathsAbsolute) {
  QfTest::ScopedEnv path("PATH", fake_.parent_path().string() + ":/usr/bin:/bin");
  settings_.openerProgram = "qf-fake-opener";
  EXPECT_TRUE(Engine::ContentOpener(settings_).Open("addons/x.mcpack"));
  EXPECT_THAT(Recorded(), ::testing::Optional(ElementsAre((fs::current_path() / "addons/x.mcpack").string())));
}

TEST_F(ContentOpenerTest, RefusesAPathThatLooksLikeAnOption) {
  EXPECT_FALSE(Engine::ContentOpener(settings_).Open("-x"));
  EXPECT_FALSE(Engine::ContentOpener(settings_).Open("--help.mcpack"));
  EXPECT_FALSE(Recorded());
  EXPECT_EQ(log_.Count(Engine::LogLevel::Error), 2);
  EXPECT_TRUE(log_.Contains("refused a path that starts with \"-\": -x"));
}

TEST_F(ContentOpenerTest, HeadlessRunsOnlyLogTheRequest) {
  settings_.headless = true;
  EXPECT_TRUE(Engine::ContentOpener(settings_).Open("/data/addons/x.mcpack"));
  EXPECT_FALSE(Recorded());
  EXPECT_THAT(log_.Messages(Engine::LogLevel::Info), ElementsAre("Open file: /data/addons/x.mcpack"));
}

TEST_F(ContentOpenerTest, AMissingOpenerIsAnError) {
  settings_.openerProgram = (tmp_.Path() / "no-such-opener").string();
  EXPECT_FALSE(Engine::ContentOpener(settings_).Open("/data/x.mcpack"));
  EXPECT_TRUE(log_.Contains("could not start"));
}

}  // namespace
