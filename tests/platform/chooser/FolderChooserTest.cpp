// The folder chooser's backends: the portal over a private session bus with a portal of the
// test's own, chooser programs (scripts standing in for zenity), the order the desktop chooser
// tries them in, and the file URIs the portal answers with.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/chooser/FolderChooser.h"
#include "platform/chooser/SdBus.h"

// posix_spawnp takes the child's environment as an explicit argument, and the bus daemon is given
// this process's own.
extern char** environ;

namespace fs = std::filesystem;
using Engine::FolderChoice;
using Engine::FolderChoiceOutcome;

namespace {

// Anything left by an earlier process with the same id is removed first, so the folder starts out
// empty. The name keeps the folders of different tests in one process apart.
fs::path TempDir(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("qf-chooser-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

fs::path Script(const fs::path& dir, const std::string& name, const std::string& body) {
  fs::path file = dir / name;
  // The stream is a temporary, so the file is flushed and closed at the end of this statement.
  // Linux refuses to execute a file that is still open for writing.
  std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(file, fs::perms::owner_all);
  return file;
}

// An empty expected path stands for a refusal. Percent escapes are decoded byte by byte, so
// "my%20games" becomes "my games", and a host is accepted only when it is empty or "localhost".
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
  // Only the first output line is the folder, and its spaces are kept. Exit status 1 means a
  // cancel, while status 3 is a failure even though a valid path was printed. In the last case $$
  // is the script's own process id, so it dies by a signal and has no exit status.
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
  // The script writes each argument it receives on a line of its own, then prints /x so that the
  // chooser has a folder to read.
  fs::path program = Script(dir, "zenity", "for a in \"$@\"; do echo \"$a\"; done > '" + seen.string() + "'; echo /x");
  Engine::ProgramFolderChooser chooser({program.string(), "--file-selection", "--directory"}, "--title");
  chooser.Choose("Choose the game folder; $(rm -rf /) `x`");
  std::ifstream in(seen);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  // The substitution and the backticks come back as plain text, which shows that the title travels
  // as one argument and is not expanded by a shell on the way. The title flag and the title come
  // after the program's own arguments.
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
  // NoChooser is the result when the list runs out, and the message still carries the reason the
  // missing program gave.
  EXPECT_EQ(nothing.outcome, FolderChoiceOutcome::NoChooser);
  EXPECT_NE(nothing.message.find("qf-no-such-chooser is not installed"), std::string::npos) << nothing.message;
}

// ---------------------------------------------------------------------------------------------
// The portal, on a session bus of the test's own with a FileChooser of the test's own.

class PrivateBus {
 public:
  // Starts a dbus-daemon that listens on a socket inside its own folder, so the tests don't touch
  // the user's session bus. The wait at the end tries up to 200 times with 10 ms between tries,
  // about two seconds, and then gives up. Failure isn't thrown; callers learn of it from Up().
  PrivateBus() {
    dir_ = TempDir("bus");
    fs::path config = dir_ / "session.conf";
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:path="
                          << (dir_ / "bus").string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    // Kept in a named string because argv stores only a pointer into it, which has to stay valid
    // until the spawn call.
    std::string configArg = "--config-file=" + config.string();
    const char* argv[] = {"dbus-daemon", "--nofork", configArg.c_str(), nullptr};
    posix_spawn_file_actions_t quiet;  // it complains about limits it may not raise
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawnp returns an error number instead of setting errno. A pid of 0 then marks that
    // there is no child, and the wait loop, Up() and the destructor all test for it; kill with pid
    // 0 would signal this process's whole group.
    if (::posix_spawnp(&pid_, "dbus-daemon", &quiet, nullptr, const_cast<char* const*>(argv), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&quiet);
    address_ = "unix:path=" + (dir_ / "bus").string();
    // Up once it takes connections (its socket file comes a moment before that).
    for (int i = 0; i < 200 && pid_ && !Accepts(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~PrivateBus() {
    // The child is reaped before its folder is deleted, so the daemon has let go of the socket by
    // then and no zombie is left.
    if (pid_) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(dir_);
  }
  bool Up() const { return pid_ && Accepts(); }
  const std::string& Address() const { return address_; }

 private:
  bool Accepts() const {
    // Each attempt uses a new socket and closes it again, because the connection serves only to
    // show that the daemon is listening.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (dir_ / "bus").c_str());
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
  }

  fs::path dir_;
  pid_t pid_ = 0;
  std::string address_;
};

// Answers OpenFile as the desktop portal does: returns the request's path, then sends the
// Response signal to the caller alone. Built on the same loaded sd-bus as the chooser, with a
// filter that sees every message, so it needs no object tables.
class FakePortal {
 public:
  // The filter is installed before the name is requested, so no call addressed to the portal can
  // arrive without a handler. Both are done before the thread starts, so once Ok() is true a
  // chooser can find the portal on the bus.
  FakePortal(const std::string& address, unsigned response, std::string uri)
      : response_(response), uri_(std::move(uri)) {
    std::string error;
    b_ = Engine::SdBus::Get(error);
    // With b_ null, ok_ stays false and no thread is started, and the destructor relies on the
    // same null check to do nothing.
    if (!b_) return;
    b_->bus_new(&bus_);
    b_->bus_set_address(bus_, address.c_str());
    b_->bus_set_bus_client(bus_, 1);
    // sd-bus reports errors as negative numbers, and the chain stops at the first one.
    ok_ = b_->bus_start(bus_) >= 0 && b_->bus_add_filter(bus_, &slot_, OnMessage, this) >= 0 &&
          b_->bus_request_name(bus_, "org.freedesktop.portal.Desktop", 0) >= 0;
    // From here until the join in the destructor, only this thread uses the connection, because an
    // sd-bus connection must not be used from several threads at once.
    thread_ = std::thread([this] {
      while (!stop_) {
        int r = b_->bus_process(bus_, nullptr);
        // A positive result means something was processed and more may be queued, so the loop goes
        // round again without waiting.
        if (r > 0) continue;
        if (r < 0) break;
        // The timeout is in microseconds, so this sleeps for at most 20 ms before stop_ is looked
        // at again. That bounds how long the destructor waits on an idle bus.
        b_->bus_wait(bus_, 20000);
      }
    });
  }
  ~FakePortal() {
    if (!b_) return;
    // The order matters: the thread has to be finished before the slot and the connection it works
    // with are released.
    stop_ = true;
    thread_.join();
    if (slot_) b_->bus_slot_unref(slot_);
    b_->bus_flush_close_unref(bus_);
  }
  bool Ok() const { return ok_; }
  struct Asked {
    std::string title, token;
    bool directory = false;
  };
  // Returns a copy made under the lock, since the bus thread writes these fields while the test's
  // thread reads them.
  Asked Seen() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  // Runs on the bus thread for each incoming message. Returning 0 lets sd-bus carry on with
  // messages that aren't OpenFile calls. For an OpenFile call it records what was asked, replies
  // with the request's path and then sends the prepared response as a signal on that path.
  static int OnMessage(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<FakePortal*>(userdata);
    const Engine::SdBus& b = *self->b_;
    if (b.message_is_method_call(m, "org.freedesktop.portal.FileChooser", "OpenFile") <= 0) return 0;
    // Held until the function returns, so Seen() can't observe a request that is only partly
    // recorded.
    std::lock_guard lock(self->mutex_);
    Asked& asked = self->asked_;
    const char* parent = nullptr;
    const char* title = nullptr;
    b.message_read(m, "ss", &parent, &title);
    asked.title = title ? title : "";
    b.message_enter_container(m, 'a', "{sv}");
    // The options are an array of key and variant pairs. Entering the next entry returns 0 at the
    // end of the array, which ends the loop.
    while (b.message_enter_container(m, 'e', "sv") > 0) {
      const char* key = nullptr;
      b.message_read(m, "s", &key);
      std::string k = key ? key : "";
      if (k == "handle_token") {
        const char* t = nullptr;
        b.message_read(m, "v", "s", &t);
        asked.token = t ? t : "";
      } else if (k == "directory") {
        int on = 0;
        b.message_read(m, "v", "b", &on);
        asked.directory = on != 0;
      } else {
        // The value has to be consumed even when it isn't wanted, because sd-bus refuses to leave
        // a container that still has unread content.
        b.message_skip(m, "v");
      }
      b.message_exit_container(m);
    }
    // Builds the sender part of the request path from the caller's unique bus name. The leading
    // colon is dropped and dots become underscores, so ":1.42" gives "1_42". Together with the
    // token this is a path the caller can work out before it gets the reply.
    std::string sender = b.message_get_sender(m) + 1;
    for (char& c : sender)
      if (c == '.') c = '_';
    std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + asked.token;
    b.reply_method_return(m, "o", path.c_str());
    sd_bus_message* signal = nullptr;
    b.message_new_signal(self->bus_, &signal, path.c_str(), "org.freedesktop.portal.Request", "Response");
    b.message_set_destination(signal, b.message_get_sender(m));
    b.message_append(signal, "u", self->response_);
    if (self->uri_.empty()) {
      // The zero is the number of dictionary entries, so the results are present but empty.
      b.message_append(signal, "a{sv}", 0);
    } else {
      // The list must end with a null pointer, as append_strv has no length argument.
      char* uris[] = {self->uri_.data(), nullptr};
      b.message_open_container(signal, 'a', "{sv}");
      b.message_open_container(signal, 'e', "sv");
      b.message_append(signal, "s", "uris");
      b.message_open_container(signal, 'v', "as");
      b.message_append_strv(signal, uris);
      // The closes undo the opens in reverse: the variant, the entry, then the array.
      b.message_close_container(signal);
      b.message_close_container(signal);
      b.message_close_container(signal);
    }
    b.bus_send(self->bus_, signal, nullptr);
    // Sending takes its own reference if the message has to be queued, so the one from
    // message_new_signal is released here.
    b.message_unref(signal);
    return 1;  // handled
  }

  const Engine::SdBus* b_ = nullptr;
  sd_bus* bus_ = nullptr;
  sd_bus_slot* slot_ = nullptr;
  bool ok_ = false;
  std::mutex mutex_;
  Asked asked_;
  unsigned response_;
  std::string uri_;
  // Atomic because the destructor sets it on the test's thread while the bus thread polls it.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class PortalTest : public ::testing::Test {
 protected:
  // A machine without the sd-bus library or dbus-daemon skips these tests instead of failing them.
  // The chooser is built without an address, so the environment variable is what points it at the
  // private bus, and the old value is kept for TearDown.
  void SetUp() override {
    std::string error;
    if (!Engine::SdBus::Get(error)) GTEST_SKIP() << error;
    if (!bus_.Up()) GTEST_SKIP() << "dbus-daemon could not start a private bus";
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (old) old_ = old;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_.Address().c_str(), 1);
  }
  void TearDown() override {
    if (old_.empty()) ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else ::setenv("DBUS_SESSION_BUS_ADDRESS", old_.c_str(), 1);
  }
  // As a fixture member, the bus is started before SetUp and stopped after TearDown, and each test
  // has its own.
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

// Each on a bus of its own: a portal that just left may still own the name for a moment.
TEST_F(PortalTest, ACancelIsACancel) {
  // Response code 1 is the portal's way of saying that the user cancelled, while 0 means success.
  FakePortal portal(bus_.Address(), 1, "");
  ASSERT_TRUE(portal.Ok());
  EXPECT_EQ(Engine::PortalFolderChooser().Choose("t").outcome, FolderChoiceOutcome::Cancelled);
}

TEST_F(PortalTest, AnAnswerThatIsNoLocalFolderIsAFailure) {
  // The portal reports success here, but the URI doesn't lead to a local path, so the outcome is
  // Failed and not Cancelled.
  FakePortal portal(bus_.Address(), 0, "sftp://elsewhere/x");
  ASSERT_TRUE(portal.Ok());
  EXPECT_EQ(Engine::PortalFolderChooser().Choose("t").outcome, FolderChoiceOutcome::Failed);
}

TEST_F(PortalTest, ABusWithoutAPortalHandsOnToTheNextChooser) {
  // The bus itself is running, but nobody owns the portal's name. That has to count as NoChooser,
  // since the desktop chooser moves on for that outcome.
  FolderChoice choice = Engine::PortalFolderChooser().Choose("t");
  EXPECT_EQ(choice.outcome, FolderChoiceOutcome::NoChooser) << choice.message;

  auto fallback = std::make_shared<Engine::StandInFolderChooser>();
  fallback->Answer("/from/zenity");
  Engine::DesktopFolderChooser chooser({std::make_shared<Engine::PortalFolderChooser>(), fallback});
  EXPECT_EQ(chooser.Choose("t").folder, fs::path("/from/zenity"));
}

}  // namespace
