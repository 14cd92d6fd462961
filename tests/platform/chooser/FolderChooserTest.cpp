// The folder chooser's backends: the portal over a private session bus with a portal of the
// test's own, chooser programs (scripts standing in for zenity), the order the desktop chooser
// tries them in, and the file URIs the portal answers with.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/chooser/FolderChooser.h"

extern char** environ;

namespace fs = std::filesystem;
using Engine::FolderChoice;
using Engine::FolderChoiceOutcome;

namespace {

fs::path TempDir(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("qf-chooser-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

fs::path Script(const fs::path& dir, const std::string& name, const std::string& body) {
  fs::path file = dir / name;
  std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(file, fs::perms::owner_all);
  return file;
}

TEST(FolderChooserTest, FileUrisBecomeLocalPathsAndNothingElseDoes) {
  struct Case {
    const char* uri;
    const char* path;
  } cases[] = {
      {"file:///home/ana/games", "/home/ana/games"},
      {"file:///home/ana/my%20games/com.mojang", "/home/ana/my games/com.mojang"},
      {"file://localhost/srv/x", "/srv/x"},
      {"file:///%D0%98%D0%B3%D1%80%D1%8B", "/Игры"},
      {"file://fileserver/share", ""},  // another machine's folder
      {"https://example.com/x", ""},
      {"file:///a%2", ""},   // cut short
      {"file:///a%zzb", ""}, // not hex
      {"file:///a%00b", ""}, // a NUL would cut the path short
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Engine::PathFromFileUri(c.uri), fs::path(c.path)) << c.uri;
}

TEST(FolderChooserTest, AProgramAnswersWithAFolderACancelOrAFailure) {
  fs::path dir = TempDir("program");
  struct Case {
    const char* body;
    FolderChoiceOutcome outcome;
    const char* folder;
  } cases[] = {
      {"echo /home/ana/games", FolderChoiceOutcome::Chosen, "/home/ana/games"},
      {"printf '/with space/x\\nmore\\n'", FolderChoiceOutcome::Chosen, "/with space/x"},
      {"exit 1", FolderChoiceOutcome::Cancelled, ""},
      {"echo relative/path", FolderChoiceOutcome::Failed, ""},
      {"echo /x; exit 3", FolderChoiceOutcome::Failed, ""},
      {"kill -9 $$", FolderChoiceOutcome::Failed, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    fs::path program = Script(dir, "chooser" + std::to_string(++n), c.body);
    Engine::ProgramFolderChooser chooser({program.string(), "--directory"}, "--title");
    FolderChoice choice = chooser.Choose("Choose");
    EXPECT_EQ(choice.outcome, c.outcome) << c.body << ": " << choice.message;
    EXPECT_EQ(choice.folder, fs::path(c.folder)) << c.body;
  }
  fs::remove_all(dir);
}

TEST(FolderChooserTest, AProgramGetsItsArgumentsAndTheTitleUntouched) {
  fs::path dir = TempDir("args");
  fs::path seen = dir / "args.txt";
  fs::path program = Script(dir, "zenity", "for a in \"$@\"; do echo \"$a\"; done > '" + seen.string() + "'; echo /x");
  Engine::ProgramFolderChooser chooser({program.string(), "--file-selection", "--directory"}, "--title");
  chooser.Choose("Choose the game folder; $(rm -rf /) `x`");
  std::ifstream in(seen);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(all, "--file-selection\n--directory\n--title\nChoose the game folder; $(rm -rf /) `x`\n");
  fs::remove_all(dir);
}

TEST(FolderChooserTest, TheDesktopChooserHandsOnUntilABackendIsThere) {
  auto missing = std::make_shared<Engine::ProgramFolderChooser>(std::vector<std::string>{"qf-no-such-chooser"}, "");
  auto empty = std::make_shared<Engine::StandInFolderChooser>();  // no answers: not there
  auto answering = std::make_shared<Engine::StandInFolderChooser>();
  answering->Answer("/games/com.mojang");
  auto never = std::make_shared<Engine::StandInFolderChooser>();
  never->Answer("/not/this/one");

  Engine::DesktopFolderChooser chooser({missing, empty, answering, never});
  FolderChoice choice = chooser.Choose("Title");
  EXPECT_EQ(choice.outcome, FolderChoiceOutcome::Chosen);
  EXPECT_EQ(choice.folder, fs::path("/games/com.mojang"));
  EXPECT_EQ(answering->Titles(), std::vector<std::string>{"Title"});
  EXPECT_TRUE(never->Titles().empty()) << "a backend that answered ends the search";

  // A cancel ends it too: the user said no, the next chooser must not ask again.
  answering->Answer({});
  EXPECT_EQ(chooser.Choose("Title").outcome, FolderChoiceOutcome::Cancelled);
  EXPECT_TRUE(never->Titles().empty());

  Engine::DesktopFolderChooser none({missing, empty});
  FolderChoice nothing = none.Choose("Title");
  EXPECT_EQ(nothing.outcome, FolderChoiceOutcome::NoChooser);
  EXPECT_NE(nothing.message.find("qf-no-such-chooser is not installed"), std::string::npos) << nothing.message;
}

// ---------------------------------------------------------------------------------------------
// The portal, on a session bus of the test's own with a FileChooser of the test's own.

class PrivateBus {
 public:
  PrivateBus() {
    dir_ = TempDir("bus");
    fs::path config = dir_ / "session.conf";
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:path="
                          << (dir_ / "bus").string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    std::string configArg = "--config-file=" + config.string();
    const char* argv[] = {"dbus-daemon", "--nofork", configArg.c_str(), nullptr};
    posix_spawn_file_actions_t quiet;  // it complains about limits it may not raise
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    if (::posix_spawnp(&pid_, "dbus-daemon", &quiet, nullptr, const_cast<char* const*>(argv), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&quiet);
    address_ = "unix:path=" + (dir_ / "bus").string();
    for (int i = 0; i < 200 && pid_ && !fs::exists(dir_ / "bus"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~PrivateBus() {
    if (pid_) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(dir_);
  }
  bool Up() const { return pid_ && fs::exists(dir_ / "bus"); }
  const std::string& Address() const { return address_; }

 private:
  fs::path dir_;
  pid_t pid_ = 0;
  std::string address_;
};

// Answers OpenFile as the desktop portal does: returns the request's path, then sends the
// Response signal to the caller alone.
class FakePortal {
 public:
  FakePortal(const std::string& address, unsigned response, std::string uri)
      : response_(response), uri_(std::move(uri)) {
    sd_bus_new(&bus_);
    sd_bus_set_address(bus_, address.c_str());
    sd_bus_set_bus_client(bus_, 1);
    ok_ = sd_bus_start(bus_) >= 0 &&
          sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.FileChooser",
                                   kVtable, this) >= 0 &&
          sd_bus_request_name(bus_, "org.freedesktop.portal.Desktop", 0) >= 0;
    thread_ = std::thread([this] {
      while (!stop_) {
        int r = sd_bus_process(bus_, nullptr);
        if (r > 0) continue;
        if (r < 0) break;
        sd_bus_wait(bus_, 20000);
      }
    });
  }
  ~FakePortal() {
    stop_ = true;
    thread_.join();
    sd_bus_flush_close_unref(bus_);
  }
  bool Ok() const { return ok_; }
  struct Asked {
    std::string title, token;
    bool directory = false;
  };
  Asked Seen() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  static int OpenFile(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<FakePortal*>(userdata);
    std::lock_guard lock(self->mutex_);
    Asked& asked = self->asked_;
    const char* parent = nullptr;
    const char* title = nullptr;
    sd_bus_message_read(m, "ss", &parent, &title);
    asked.title = title ? title : "";
    sd_bus_message_enter_container(m, 'a', "{sv}");
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
      const char* key = nullptr;
      sd_bus_message_read(m, "s", &key);
      std::string k = key ? key : "";
      if (k == "handle_token") {
        const char* t = nullptr;
        sd_bus_message_read(m, "v", "s", &t);
        asked.token = t ? t : "";
      } else if (k == "directory") {
        int b = 0;
        sd_bus_message_read(m, "v", "b", &b);
        asked.directory = b != 0;
      } else {
        sd_bus_message_skip(m, "v");
      }
      sd_bus_message_exit_container(m);
    }
    std::string sender = sd_bus_message_get_sender(m) + 1;
    for (char& c : sender)
      if (c == '.') c = '_';
    std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + asked.token;
    int r = sd_bus_reply_method_return(m, "o", path.c_str());
    sd_bus_message* signal = nullptr;
    sd_bus_message_new_signal(self->bus_, &signal, path.c_str(), "org.freedesktop.portal.Request", "Response");
    sd_bus_message_set_destination(signal, sd_bus_message_get_sender(m));
    sd_bus_message_append(signal, "u", self->response_);
    if (self->uri_.empty()) {
      sd_bus_message_append(signal, "a{sv}", 0);
    } else {
      const char* uris[] = {self->uri_.c_str(), nullptr};
      sd_bus_message_open_container(signal, 'a', "{sv}");
      sd_bus_message_open_container(signal, 'e', "sv");
      sd_bus_message_append(signal, "s", "uris");
      sd_bus_message_open_container(signal, 'v', "as");
      sd_bus_message_append_strv(signal, const_cast<char**>(uris));
      sd_bus_message_close_container(signal);
      sd_bus_message_close_container(signal);
      sd_bus_message_close_container(signal);
    }
    sd_bus_send(self->bus_, signal, nullptr);
    sd_bus_message_unref(signal);
    return r;
  }
  static constexpr sd_bus_vtable kVtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("OpenFile", "ssa{sv}", "o", OpenFile, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END,
  };

  sd_bus* bus_ = nullptr;
  bool ok_ = false;
  std::mutex mutex_;
  Asked asked_;
  unsigned response_;
  std::string uri_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class PortalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!bus_.Up()) GTEST_SKIP() << "dbus-daemon could not start a private bus";
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (old) old_ = old;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_.Address().c_str(), 1);
  }
  void TearDown() override {
    if (old_.empty()) ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else ::setenv("DBUS_SESSION_BUS_ADDRESS", old_.c_str(), 1);
  }
  PrivateBus bus_;
  std::string old_;
};

TEST_F(PortalTest, TheAnswerOfTheRequestIsTheChosenFolder) {
  FakePortal portal(bus_.Address(), 0, "file:///home/ana/my%20games/com.mojang");
  ASSERT_TRUE(portal.Ok());
  FolderChoice choice = Engine::PortalFolderChooser().Choose("Choose the game folder");
  EXPECT_EQ(choice.outcome, FolderChoiceOutcome::Chosen) << choice.message;
  EXPECT_EQ(choice.folder, fs::path("/home/ana/my games/com.mojang"));
  FakePortal::Asked asked = portal.Seen();
  EXPECT_EQ(asked.title, "Choose the game folder");
  EXPECT_TRUE(asked.directory) << "the portal is asked for a folder, not a file";
  EXPECT_FALSE(asked.token.empty());
}

TEST_F(PortalTest, ACancelAndAnAnswerThatIsNoLocalFolderAreToldApart) {
  {
    FakePortal portal(bus_.Address(), 1, "");
    ASSERT_TRUE(portal.Ok());
    EXPECT_EQ(Engine::PortalFolderChooser().Choose("t").outcome, FolderChoiceOutcome::Cancelled);
  }
  {
    FakePortal portal(bus_.Address(), 0, "sftp://elsewhere/x");
    ASSERT_TRUE(portal.Ok());
    EXPECT_EQ(Engine::PortalFolderChooser().Choose("t").outcome, FolderChoiceOutcome::Failed);
  }
}

TEST_F(PortalTest, ABusWithoutAPortalHandsOnToTheNextChooser) {
  FolderChoice choice = Engine::PortalFolderChooser().Choose("t");
  EXPECT_EQ(choice.outcome, FolderChoiceOutcome::NoChooser) << choice.message;

  auto fallback = std::make_shared<Engine::StandInFolderChooser>();
  fallback->Answer("/from/zenity");
  Engine::DesktopFolderChooser chooser({std::make_shared<Engine::PortalFolderChooser>(), fallback});
  EXPECT_EQ(chooser.Choose("t").folder, fs::path("/from/zenity"));
}

}  // namespace
