// Each change of the game's folder killed at every rename, mkdir, fsync, write and unlink it makes
// (strace's fault injection: the n-th such call of the program gets SIGKILL instead of running):
// afterwards "quillfen list" shows the old state or the new one, never a mix, and leaves the
// folder holding exactly one of them. The changes: an add-on of two packs (also as two files of
// one command), its update, a removal
// of both packs, turning on a pack with a dependency in a world, and the app's own install
// through its game plugin (headless), after which the app's next start settles the folder.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include "TestArchives.h"
#include "platform/gameplugin/ChildProcesses.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kBp = "dddddddd-0000-4000-8000-000000000001";
constexpr const char* kRp = "dddddddd-0000-4000-8000-000000000002";
constexpr const char* kRecord = ".quillfen-intent.json";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

struct Ran {
  bool killed = false;  // by SIGKILL
  int status = -1;      // the exit status otherwise
  std::string out;
};

Ran RunProgram(const std::vector<std::string>& argv) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  Ran ran;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) ran.out.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  if (spawned != 0) return ran;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // strace ends as its tracee did: by the same signal, or with 128 + its number.
  ran.killed = (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) || (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

// What "quillfen list --json" shows, as comparable lines, with the pack lists of each world it
// shows, read once list is done.
std::set<std::string> Listed(const fs::path& game) {
  Ran ran = RunProgram({QF_APP_BINARY, "list", "--json", "--game-dir", game.string()});
  std::set<std::string> lines;
  nlohmann::json doc = nlohmann::json::parse(ran.out, nullptr, false);
  if (ran.status != 0 || doc.is_discarded()) return {"list failed: " + ran.out};
  for (const auto& p : doc["packs"]) {
    const fs::path folder(p["folder"].get<std::string>());
    // A world has no uuid or version: null.
    auto text = [](const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : std::string("-"); };
    lines.insert(p["kind"].get<std::string>() + " " + text(p["uuid"]) + " " + text(p["version"]) + " " +
                 folder.lexically_relative(game).string());
    if (p["kind"] == "world")
      for (const char* list : {"world_behavior_packs.json", "world_resource_packs.json"})
        if (fs::exists(folder / list)) lines.insert(std::string(list) + " " + QfTest::ReadBytes(folder / list));
  }
  return lines;
}

// The files of the game's folder with their digests; the hidden temporaries a killed change
// leaves for the next change to clear are not part of what the game sees.
std::vector<std::pair<std::string, std::uint32_t>> Visible(const fs::path& game) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  for (auto& [path, digest] : QfTest::DigestsOf(game)) {
    if (path.find("/.quillfen-") != std::string::npos || path.starts_with(".quillfen-import-") ||
        path.find(".json.tmp") != std::string::npos)
      continue;
    out.emplace_back(path, digest);
  }
  return out;
}

std::string Pack(const char* name, const char* uuid, const char* type, const std::string& version,
                 std::vector<std::string> deps, const std::string& file) {
  QfTest::ManifestFields f;
  f.name = name;
  f.uuid = uuid;
  f.moduleType = type;
  f.version = version;
  f.dependencies = std::move(deps);
  return QfTest::MakeZip({{"manifest.json", QfTest::Manifest(f)}, {file, std::string(3000, file[0])}, {"pack_icon.png", "icon"}});
}

// An add-on of a behaviour pack that needs its resource pack, at one version.
std::string Addon(const std::string& version, const std::string& file) {
  return QfTest::MakeZip({{"Lamps BP.mcpack", Pack("Lamps BP", kBp, "data", version, {kRp}, "scripts/" + file)},
                          {"Lamps RP.mcpack", Pack("Lamps RP", kRp, "resources", version, {}, "textures/" + file)}});
}

void Install(const fs::path& game, const std::string& folder, const char* name, const char* uuid, const char* type,
             std::vector<std::string> deps) {
  QfTest::ManifestFields f;
  f.name = name;
  f.uuid = uuid;
  f.moduleType = type;
  f.dependencies = std::move(deps);
  QfTest::WriteBytes(game / folder / "manifest.json", QfTest::Manifest(f));
  QfTest::WriteBytes(game / folder / "old.txt", std::string(2000, 'o'));
}

// Where one run works: a game folder and a data folder of its own, so that runs go in parallel.
struct Slot {
  fs::path game, data;
};

// What one killed run left, once the next program has settled it.
struct Round {
  bool killed = false;
  bool midChange = false;  // the change's record was there after the kill
  int status = 0;
  std::string out;
  std::set<std::string> listed;
  std::vector<std::pair<std::string, std::uint32_t>> files;
  bool recordLeft = false;
};

class CommitKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    strace_ = Engine::ChildProcesses::FindOnPath("strace");
    if (strace_.empty()) GTEST_SKIP() << "strace is not installed";
    if (RunProgram({strace_, "-qq", "-o", "/dev/null", "true"}).status != 0) GTEST_SKIP() << "strace cannot trace here";
    for (int i = 0; i < kSlots; ++i)
      slots_.push_back({tmp_.Path() / ("s" + std::to_string(i)) / "com.mojang", tmp_.Path() / ("s" + std::to_string(i)) / "data"});
    template_ = tmp_.Path() / "old";
  }

  // The same old state in every slot, byte for byte.
  void Reset(const Slot& slot) {
    fs::remove_all(slot.game.parent_path());
    fs::create_directories(slot.game.parent_path());
    fs::create_directories(slot.data);
    if (!fs::exists(template_)) {
      fs::create_directories(template_);
      if (oldState_) oldState_(template_);
    }
    fs::copy(template_, slot.game, fs::copy_options::recursive);
  }

  // Kills the command (made for a slot) at each call of each group in turn and checks what is
  // left; `settle`, when given, runs before the listing as the program's next start where a
  // change was left open.
  void KillEverywhere(const std::function<std::vector<std::string>(const Slot&)>& command,
                      const std::function<void(const Slot&)>& settle = {},
                      const std::vector<const char*>& groups = {"rename,renameat,renameat2", "mkdir,mkdirat",
                                                                "fsync,fdatasync", "write,pwrite64,writev",
                                                                "unlink,unlinkat"}) {
    const Slot& first = slots_[0];
    Reset(first);
    const auto oldFiles = Visible(first.game);
    const auto oldList = Listed(first.game);
    Ran clean = RunProgram(command(first));
    ASSERT_EQ(clean.status, 0) << "the change itself fails: " << clean.out;
    const auto newFiles = Visible(first.game);
    const auto newList = Listed(first.game);
    ASSERT_NE(oldList, newList) << "the change changes nothing that list shows";

    int kills = 0, midChange = 0;
    for (const char* group : groups) {
      bool done = false;
      for (int base = 1; !done && base < 400; base += kSlots) {
        std::vector<Round> rounds(kSlots);
        std::vector<std::thread> runs;
        for (int i = 0; i < kSlots; ++i)
          runs.emplace_back([&, i] { rounds[i] = Kill(slots_[i], group, base + i, command, settle); });
        for (std::thread& t : runs) t.join();
        for (int i = 0; i < kSlots && !done; ++i) {
          const Round& r = rounds[i];
          const std::string at = std::string("killed at ") + group + " #" + std::to_string(base + i);
          if (!r.killed) {
            EXPECT_EQ(r.status, 0) << group << " #" << base + i << ": " << r.out;
            done = true;  // the program made fewer such calls
            break;
          }
          ++kills;
          midChange += r.midChange;
          const bool isNew = r.listed == newList;
          EXPECT_TRUE(isNew || r.listed == oldList) << at << ", list shows a mix";
          EXPECT_EQ(r.files, isNew ? newFiles : oldFiles) << at;
          EXPECT_FALSE(r.recordLeft) << at << ": the change was left open";
        }
        if (HasFailure()) return;
      }
    }
    std::cout << kills << " kills, " << midChange << " of them in the middle of the change\n";
    EXPECT_GT(midChange, 0) << "no kill landed between the first and the last step of the change";
  }

  Round Kill(const Slot& slot, const char* group, int n, const std::function<std::vector<std::string>(const Slot&)>& command,
             const std::function<void(const Slot&)>& settle) {
    Reset(slot);
    // (No --seccomp-bpf: with it this strace injects nothing.)
    // LeakSanitizer cannot run under a tracer; where the programs carry it, it stays off.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> traced = {strace_, "-f", "-qq", "-o", "/dev/null", "-e", std::string("trace=") + group, "-e",
                                       std::string("inject=") + group + ":signal=KILL:when=" + std::to_string(n), "-E",
                                       std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0",
                                       "--"};
    for (std::string& a : command(slot)) traced.push_back(std::move(a));
    Ran ran = RunProgram(traced);
    Round r;
    r.killed = ran.killed;
    r.status = ran.status;
    r.out = ran.out;
    if (!r.killed) return r;
    r.midChange = fs::exists(slot.game / kRecord);
    if (settle && r.midChange) settle(slot);
    r.listed = Listed(slot.game);
    r.files = Visible(slot.game);
    r.recordLeft = fs::exists(slot.game / kRecord);
    return r;
  }

  static constexpr int kSlots = 6;
  QfTest::TempDir tmp_;
  std::string strace_;
  std::vector<Slot> slots_;
  fs::path template_;
  std::function<void(const fs::path&)> oldState_;
};

TEST_F(CommitKillTest, AnAddonGoesInWhole) {
  const fs::path addon = tmp_.Path() / "Lamps.mcaddon";
  QfTest::WriteBytes(addon, Addon("[1, 0, 0]", "a.txt"));
  KillEverywhere([&](const Slot& s) { return std::vector<std::string>{QF_APP_BINARY, "import", addon.string(), "--game-dir", s.game.string()}; });
}

// The two halves as two files of one command: one set, one change.
TEST_F(CommitKillTest, TwoFilesOfOneCommandGoInTogether) {
  const fs::path bp = tmp_.Path() / "Lamps BP.mcpack", rp = tmp_.Path() / "Lamps RP.mcpack";
  QfTest::WriteBytes(bp, Pack("Lamps BP", kBp, "data", "[1, 0, 0]", {kRp}, "scripts/a.txt"));
  QfTest::WriteBytes(rp, Pack("Lamps RP", kRp, "resources", "[1, 0, 0]", {}, "textures/a.txt"));
  KillEverywhere([&](const Slot& s) {
    return std::vector<std::string>{QF_APP_BINARY, "import", bp.string(), rp.string(), "--game-dir", s.game.string()};
  });
}

TEST_F(CommitKillTest, AnUpdateReplacesBothHalvesOrNeither) {
  const fs::path addon = tmp_.Path() / "Lamps.mcaddon";
  QfTest::WriteBytes(addon, Addon("[2, 0, 0]", "b.txt"));
  oldState_ = [](const fs::path& game) {
    Install(game, "behavior_packs/Lamps BP", "Lamps BP", kBp, "data", {kRp});
    Install(game, "resource_packs/Lamps RP", "Lamps RP", kRp, "resources", {});
  };
  KillEverywhere([&](const Slot& s) { return std::vector<std::string>{QF_APP_BINARY, "import", addon.string(), "--game-dir", s.game.string()}; });
}

TEST_F(CommitKillTest, ARemovalOfTwoPacksTakesBothOrNeither) {
  oldState_ = [](const fs::path& game) {
    Install(game, "behavior_packs/Lamps BP", "Lamps BP", kBp, "data", {kRp});
    Install(game, "resource_packs/Lamps RP", "Lamps RP", kRp, "resources", {});
    Install(game, "resource_packs/Other", "Other", "dddddddd-0000-4000-8000-000000000003", "resources", {});
  };
  KillEverywhere([](const Slot& s) { return std::vector<std::string>{QF_APP_BINARY, "remove", kBp, kRp, "--game-dir", s.game.string()}; });
}

TEST_F(CommitKillTest, AWorldNamesAPackOnlyWithItsDependency) {
  oldState_ = [](const fs::path& game) {
    Install(game, "behavior_packs/Lamps BP", "Lamps BP", kBp, "data", {kRp});
    Install(game, "resource_packs/Lamps RP", "Lamps RP", kRp, "resources", {});
    QfTest::WriteBytes(game / "minecraftWorlds/w1/levelname.txt", "Lamplight\n");
    QfTest::WriteBytes(game / "minecraftWorlds/w1/world_behavior_packs.json",
                       R"([{"pack_id": "dddddddd-0000-4000-8000-000000000009", "version": [1, 0, 0]}])");
    QfTest::WriteBytes(game / "minecraftWorlds/w1/world_resource_packs.json", "[]");
  };
  KillEverywhere([](const Slot& s) {
    return std::vector<std::string>{QF_APP_BINARY, "enable", "--world", "Lamplight", kBp, "--game-dir", s.game.string()};
  });
}

// The app's install through its game plugin, of the catalogue's add-on of two packs.
TEST_F(CommitKillTest, TheAppsInstallGoesInWholeAndItsNextStartSettlesIt) {
  const fs::path script = tmp_.Path() / "install.txt", start = tmp_.Path() / "start.txt";
  QfTest::WriteBytes(script,
                     "wait 3.5\ntap consentScreen/acceptBtn\nwait 1\ntap mainMenuScreen/modsBtn\ntap watchAdPopup/yesBtn\n"
                     "wait 1\ntap modSelectionMenu/mod3\nwait 1\ntap descriptionScreen3/installManualBtn\nwait 1\n"
                     "tap supportedVersionsPopup/okBtn\nwait 1.5\nexpect-active savingResult\n");
  // The app asks for its game plugin during its start, once the loading screen is done.
  QfTest::WriteBytes(start, "wait 4\n");
  auto app = [&](const Slot& slot, const fs::path& s) {
    return std::vector<std::string>{QF_APP_PROGRAM, "--headless", "--script", s.string(), "--ads", "nofill", "--data-dir",
                                    slot.data.string(), "--game-dir", slot.game.string(), "--log-level", "error"};
  };
  KillEverywhere([&](const Slot& slot) { return app(slot, script); },
                 [&](const Slot& slot) {
                   Ran started = RunProgram(app(slot, start));
                   EXPECT_EQ(started.status, 0) << started.out;
                   EXPECT_FALSE(fs::exists(slot.game / kRecord)) << "the app's start left the change open";
                 },
                 // The app starts slowly under strace: the calls the change is made of, and no more.
                 // Built with AddressSanitizer, whose memory probes write hundreds of times on the
                 // main thread first, no write kill would reach the import, and each start is slow:
                 // there the renames and syncs the change is made of.
                 kAddressSanitizer ? std::vector<const char*>{"rename,renameat,renameat2", "fsync,fdatasync"}
                                   : std::vector<const char*>{"rename,renameat,renameat2", "mkdir,mkdirat", "fsync,fdatasync",
                                                              "write,pwrite64,writev"});
}

}  // namespace
