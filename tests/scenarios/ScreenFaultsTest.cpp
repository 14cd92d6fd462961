// Faults of the app's own screens that only show in the whole scene: a quit while the description
// pager slides, and the frames between the saving popup and the install result.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/AppRuntime.h"
#include "app/ScriptRunner.h"
#include "platform/host/Log.h"
#include "platform/widgets/EventSystem.h"

namespace {

namespace fs = std::filesystem;

class ScreenFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(testing::TempDir()) / ("qf-screen-faults-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "game" / "com.mojang");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // A first start in the data folder `data`.
  CommandLine Options(const std::string& data = "data") const {
    CommandLine options = ParseCommandLine({"--headless", "--script", "-", "--ads", "nofill", "--data-dir",
                                            (root_ / data).string(), "--game-dir",
                                            (root_ / "game" / "com.mojang").string(), "--log-level", "warning"});
    options.assetsDir = QF_BINARY_DIR "/assets";
    return options;
  }
  static void Run(AppRuntime& app, const std::string& script) {
    std::ostringstream err;
    ASSERT_TRUE(app.RunScript(script, "faults.txt", err)) << err.str();
  }
  static bool Active(AppRuntime& app, const std::string& path) {
    return FindOneObject(app.host(), path)->activeInHierarchy();
  }

  fs::path root_;
};

constexpr const char* kToDescription = R"(
wait 3.5
tap consentScreen/acceptBtn
wait 1
tap mainMenuScreen/modsBtn
tap watchAdPopup/yesBtn
wait 1
tap modSelectionMenu/mod3
wait 1
)";

// The app goes (the end of a script, the window closed) while the pager still slides after a
// tap on its arrow: the slide ends quietly, without reaching buttons already gone.
TEST_F(ScreenFaults, QuittingWhileThePagerSlidesLogsNoError) {
  for (const char* arrow : {"nextBtn", "previousBtn"}) {
    SCOPED_TRACE(arrow);
    Engine::LogCapture log;
    {
      std::ostringstream out;
      AppRuntime app(Options(std::string("data-") + arrow), out);
      app.LoadScene();
      Run(app, kToDescription);
      if (std::string(arrow) == "previousBtn") Run(app, "tap descriptionScreen3/nextBtn\nwait 1\n");
      Run(app, std::string("tap descriptionScreen3/") + arrow + "\nframes 2\n");
    }
    EXPECT_TRUE(log.Messages(Engine::LogLevel::Error).empty()) << log.Messages(Engine::LogLevel::Error).front();
  }
}

// From OK in the supported-versions popup to the result card, every frame shows the saving popup
// or the result: none is left without either while the versions popup comes back and goes.
TEST_F(ScreenFaults, NoBlankFrameBetweenTheSavingPopupAndTheResult) {
  std::ostringstream out;
  AppRuntime app(Options(), out);
  app.LoadScene();
  Run(app, std::string(kToDescription) + "tap descriptionScreen3/installManualBtn\nwait 1\ntap supportedVersionsPopup/okBtn\n");
  Engine::Host& host = app.host();
  int blank = 0, frames = 0;
  bool sawSaving = false;
  while (!Active(app, "savingResult") && frames < 600) {
    const bool saving = Active(app, "savingScreen");
    sawSaving = sawSaving || saving;
    if (!saving) ++blank;
    host.RunFrame();
    ++frames;
  }
  ASSERT_TRUE(Active(app, "savingResult")) << "no result after " << frames << " frames";
  EXPECT_TRUE(sawSaving);
  EXPECT_EQ(blank, 0) << "frames with neither the saving popup nor the result";
  // The order of the pages is kept: closing the result brings the versions popup back.
  Run(app, "wait 1\ntap savingResult/okBtn\nwait 1\nexpect-active supportedVersionsPopup\n");
}

}  // namespace
