// How the outcome of an import reaches the desktop: a notification when a service takes it, the
// message box when notify-send is missing or fails (installed, but no service runs).
#include "platform/gameplugin/DesktopNotice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "DesktopTestSupport.h"
#include "TestArchives.h"
#include "platform/host/Log.h"

namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;

struct Boxed {
  int shown = 0;
  std::string title, body;
  bool failed = false;
};
// RecordBox is a free function without an object to write to, so its record is global. SetUp
// clears it to keep tests apart.
Boxed boxed;

bool RecordBox(const std::string& title, const std::string& body, bool failed) {
  ++boxed.shown;
  boxed.title = title;
  boxed.body = body;
  boxed.failed = failed;
  return true;
}

// Swaps the message box for RecordBox during each test, so no window opens, and puts the previous
// one back for other tests in the process.
class DesktopNoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    boxed = {};
    previous_ = Engine::SetMessageBoxShower(RecordBox);
  }
  void TearDown() override { Engine::SetMessageBoxShower(previous_); }

  // A notify-send in a folder of its own that records its arguments and exits with `status`.
  fs::path FakeNotifySend(int status) {
    fs::path program = tmp_.Path() / "bin" / "notify-send";
    fs::create_directories(program.parent_path());
    QfTest::WriteRecordingProgram(program);
    // The added lines run after the recording part, so a failing program still leaves its
    // arguments to be checked.
    if (status != 0)
      QfTest::WriteBytes(program, QfTest::ReadBytes(program) +
                                      "echo 'GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown' >&2\nexit " +
                                      std::to_string(status) + "\n");
    return program;
  }

  QfTest::TempDir tmp_;
  Engine::MessageBoxShower previous_ = nullptr;
};

TEST_F(DesktopNoticeTest, AServiceThatTakesTheNotificationIsAllThatIsShown) {
  fs::path notifySend = FakeNotifySend(0);
  // The fake's folder comes first, so it is found before a real notify-send in the system folders.
  QfTest::ScopedEnv path("PATH", notifySend.parent_path().string() + ":/usr/bin:/bin");
  QfTest::ScopedEnv display("DISPLAY", ":99");
  EXPECT_TRUE(Engine::ShowDesktopNotice("Quillfen: imported", {"a.mcpack: Installed"}, false));
  auto args = QfTest::RecordedArguments(notifySend);
  ASSERT_TRUE(args);
  EXPECT_THAT(*args, Contains("--icon=io.quillfen.installer")) << "the installed icon's name";
  EXPECT_EQ(boxed.shown, 0);
}

// notify-send exits 1 when no service owns the notification name, as on a bare X server.
TEST_F(DesktopNoticeTest, WhenNotifySendFailsOrIsMissingTheMessageBoxShowsTheOutcome) {
  for (bool installed : {true, false}) {
    SCOPED_TRACE(installed ? "notify-send fails" : "no notify-send");
    boxed = {};
    fs::path notifySend = FakeNotifySend(1);
    // The folder stays on PATH but is now empty, which makes this the "not installed" round.
    if (!installed) fs::remove(notifySend);
    // No system folders here: a real notify-send on the machine would otherwise be found in the
    // second round.
    QfTest::ScopedEnv path("PATH", notifySend.parent_path().string());
    QfTest::ScopedEnv display("DISPLAY", ":99");
    Engine::LogCapture log;
    EXPECT_TRUE(Engine::ShowDesktopNotice("Quillfen: nothing was imported", {"a <b>.mcpack: not imported", "x"}, true));
    EXPECT_EQ(boxed.shown, 1);
    EXPECT_EQ(boxed.title, "Quillfen: nothing was imported");
    // The lines are joined by a newline with none at the end, and "<b>" arrives unescaped.
    EXPECT_EQ(boxed.body, "a <b>.mcpack: not imported\nx") << "a message box shows no markup";
    EXPECT_TRUE(boxed.failed);
    if (installed) {
      EXPECT_TRUE(QfTest::RecordedArguments(notifySend)) << "notify-send was tried first";
    }
  }
}

TEST_F(DesktopNoticeTest, WithoutADisplayNothingIsShownAndTheCallerIsTold) {
  fs::path notifySend = FakeNotifySend(0);
  QfTest::ScopedEnv path("PATH", notifySend.parent_path().string());
  // Both variables are set but empty, which must count as no display. The fake would succeed if
  // called, so only the missing display can keep it from running.
  QfTest::ScopedEnv x11("DISPLAY", ""), wayland("WAYLAND_DISPLAY", "");
  Engine::LogCapture log;
  EXPECT_FALSE(Engine::ShowDesktopNotice("Quillfen: imported", {"a"}, false));
  EXPECT_FALSE(QfTest::RecordedArguments(notifySend));
  EXPECT_EQ(boxed.shown, 0);
  EXPECT_TRUE(log.Contains("No desktop to show the outcome on"));
}

}  // namespace
