// Preference files that are not small regular files: each is refused unread (nothing hangs and
// nothing large is read), moved aside intact, reported once with its reason, and the store starts
// from defaults and saves a fresh file of its own.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/host/Log.h"
#include "platform/prefs/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;
using Engine::LogCapture;
using Engine::LogLevel;
using Engine::PreferenceStore;
using ::testing::HasSubstr;

constexpr char kValid[] = R"({"format":1,"values":{"sound":{"int":0}}})";

struct BoundsCase {
  const char* name;
  std::function<void(const fs::path& prefs)> make;
  const char* reason;  // in the warning
  // What the set-aside copy still is, checked after the store is gone.
  std::function<bool(const fs::path& aside)> intact;
};

void Sparse(const fs::path& path, std::uintmax_t size) {
  std::ofstream(path, std::ios::binary).close();
  fs::resize_file(path, size);
}

const BoundsCase kCases[] = {
    {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "a device",
     [](const fs::path& a) { return fs::is_symlink(a) && fs::read_symlink(a) == "/dev/zero"; }},
    {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "a FIFO",
     [](const fs::path& a) { return fs::is_fifo(fs::symlink_status(a)); }},
    {"folder",
     [](const fs::path& p) {
       fs::create_directory(p);
       std::ofstream(p / "inside.txt") << "kept";
     },
     "a folder", [](const fs::path& a) { return fs::is_directory(a) && fs::exists(a / "inside.txt"); }},
    {"200 MB file", [](const fs::path& p) { Sparse(p, 200u * 1024 * 1024); }, "over the limit",
     [](const fs::path& a) { return fs::file_size(a) == 200u * 1024 * 1024; }},
    {"one byte over the limit", [](const fs::path& p) { Sparse(p, PreferenceStore::kMaxFileBytes + 1); },
     "over the limit", [](const fs::path& a) { return fs::file_size(a) == PreferenceStore::kMaxFileBytes + 1; }},
};

class PreferenceFileBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("qf-prefs-bounds-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<fs::path> Aside() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().starts_with("prefs.json.damaged-")) out.push_back(e.path());
    return out;
  }

  fs::path dir_;
};

}  // namespace

TEST_F(PreferenceFileBoundsTest, AnUnusableFileIsSetAsideAndTheStoreStartsFromDefaults) {
  for (const BoundsCase& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path prefs = dir_ / "prefs.json";
    c.make(prefs);
    LogCapture log;
    {
      PreferenceStore store(prefs.string());
      EXPECT_TRUE(store.Entries().empty());
      EXPECT_EQ(store.GetInt("sound", 1), 1);
      store.SetInt("sound", 0);
      EXPECT_TRUE(store.Save());
    }
    auto aside = Aside();
    ASSERT_EQ(aside.size(), 1u) << "set aside, not deleted";
    EXPECT_TRUE(c.intact(aside[0])) << "the old file is kept as it was";
    auto warnings = log.Messages(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr(prefs.string()));
    EXPECT_THAT(warnings[0], HasSubstr(c.reason));
    EXPECT_THAT(warnings[0], HasSubstr(aside[0].string()));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // What was saved is a regular file the next start reads without a word.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(prefs)));
    log.Clear();
    EXPECT_EQ(PreferenceStore(prefs.string()).GetInt("sound", 1), 0);
    EXPECT_TRUE(log.Records().empty());
  }
}

TEST_F(PreferenceFileBoundsTest, ALinkToAGoodRegularFileAndAFileAtTheLimitAreRead) {
  const fs::path target = dir_ / "elsewhere.json";
  std::ofstream(target) << kValid;
  fs::create_symlink(target, dir_ / "prefs.json");
  LogCapture log;
  EXPECT_EQ(PreferenceStore((dir_ / "prefs.json").string()).GetInt("sound", 1), 0);

  // Padding with whitespace to exactly the limit keeps the file valid.
  const fs::path full = dir_ / "full.json";
  std::string text = kValid;
  text.append(PreferenceStore::kMaxFileBytes - text.size(), ' ');
  std::ofstream(full, std::ios::binary) << text;
  EXPECT_EQ(PreferenceStore(full.string()).GetInt("sound", 1), 0);
  EXPECT_TRUE(log.Records().empty());
  EXPECT_TRUE(Aside().empty());
}

TEST_F(PreferenceFileBoundsTest, AFileThatCannotBeMovedAsideIsNeverOverwritten) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may rename in a read-only folder";
  const fs::path folder = dir_ / "locked";
  fs::create_directory(folder);
  const fs::path prefs = folder / "prefs.json";
  std::ofstream(prefs) << "not json";
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  LogCapture log;
  {
    PreferenceStore store(prefs.string());
    store.SetInt("sound", 0);
    store.Save();
    EXPECT_EQ(store.GetInt("sound", 1), 0) << "kept in memory";
  }
  fs::permissions(folder, fs::perms::owner_all);
  std::ifstream in(prefs);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "not json");
  auto warnings = log.Messages(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0], HasSubstr("will not be saved"));
}

// The store never writes a file it would refuse to load. Up to the limit a value is taken
// (indented while that fits, then without indentation); one byte more and the set is refused
// with an error, the key keeps its value, and the file on disk still loads with everything else.
TEST_F(PreferenceFileBoundsTest, ASetThatWouldTakeTheFilePastTheLimitIsRefusedAndTheFileStillLoads) {
  const std::string path = (dir_ / "prefs.json").string();
  // A small limit, so the edges cost kilobytes (the real one is PreferenceStore::kMaxFileBytes).
  constexpr std::size_t kLimit = 64 * 1024;
  // The file's size for a "big" string of n bytes, with "sound" = 1 beside it.
  auto sizeWith = [&](std::size_t n, bool& kept) {
    fs::remove(path);
    LogCapture log;
    PreferenceStore store(path, kLimit);
    store.SetInt("sound", 1);
    store.SetString("big", std::string(n, 'x'));
    kept = store.HasKey("big");
    EXPECT_TRUE(store.Save());
    return fs::file_size(path);
  };
  bool kept = false;
  const std::size_t small = 1000;
  const std::size_t base = sizeWith(small, kept) - small;  // the file grows one byte a byte of value
  ASSERT_TRUE(kept);

  struct Case {
    const char* name;
    std::size_t length;
    bool taken;
  };
  // Indented, the file reaches the limit exactly; beyond, it is written compact up to the limit.
  const std::size_t indented = kLimit - base;
  const std::size_t compactRoom = indented + (base - [&] {
    fs::remove(path);
    PreferenceStore store(path, kLimit);
    store.SetInt("sound", 1);
    store.SetString("big", std::string(indented + 1, 'x'));
    store.Save();
    return fs::file_size(path) - (indented + 1);
  }());
  const Case cases[] = {
      {"indented, exactly at the limit", indented, true},
      {"compact, exactly at the limit", compactRoom, true},
      {"one byte past the limit", compactRoom + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path);
    {
      PreferenceStore store(path, kLimit);
      store.SetInt("sound", 0);
      ASSERT_TRUE(store.Save());
      LogCapture log;
      store.SetString("big", std::string(c.length, 'x'));
      EXPECT_EQ(store.HasKey("big"), c.taken);
      if (c.taken) {
        EXPECT_TRUE(log.Records().empty());
      } else {
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].level, LogLevel::Error);
        EXPECT_THAT(log.Records()[0].message, HasSubstr("\"big\" was not changed"));
      }
      EXPECT_TRUE(store.Save());
    }
    EXPECT_LE(fs::file_size(path), kLimit);
    LogCapture log;
    PreferenceStore again(path, kLimit);
    EXPECT_TRUE(log.Records().empty()) << "the file written is loaded as it is";
    EXPECT_EQ(again.GetInt("sound", 1), 0);
    EXPECT_EQ(again.GetString("big").size(), c.taken ? c.length : 0u);
    EXPECT_TRUE(Aside().empty());
  }
}

// Values whose characters JSON escapes take more room in the file than in memory: the largest one
// taken fills the file to within one character's room of the limit, and is written and read back.
TEST_F(PreferenceFileBoundsTest, TheLimitCountsTheFileAsWrittenWhateverTheCharacters) {
  constexpr std::size_t kLimit = 16 * 1024;
  struct Fill {
    const char* name;
    std::string unit;
    std::size_t written;  // bytes of one unit in the file
  };
  const Fill fills[] = {
      {"plain", "x", 1}, {"control character", "\x01", 6}, {"quote", "\"", 2}, {"two-byte UTF-8", "\xC3\xA9", 2},
      {"not UTF-8 (kept as base64)", "\xFF\xFE\xFD", 4},
  };
  for (const Fill& f : fills) {
    SCOPED_TRACE(f.name);
    const std::string path = (dir_ / (std::string("limit-") + std::to_string(f.written) + ".json")).string();
    fs::remove(path);
    std::size_t taken = 0;
    {
      LogCapture log;  // the refusals on the way
      PreferenceStore store(path, kLimit);
      store.SetInt("sound", 0);
      auto value = [&](std::size_t units) {
        std::string v;
        for (std::size_t i = 0; i < units; ++i) v += f.unit;
        return v;
      };
      // The largest number of units taken, by bisection.
      std::size_t low = 0, high = kLimit;
      while (low < high) {
        const std::size_t mid = (low + high + 1) / 2;
        store.SetString("big", value(mid));
        if (store.GetString("big") == value(mid)) low = mid;
        else high = mid - 1;
      }
      taken = low;
      store.SetString("big", value(taken));
      ASSERT_EQ(store.GetString("big"), value(taken));
      ASSERT_TRUE(store.Save());
    }
    const std::size_t size = fs::file_size(path);
    EXPECT_LE(size, kLimit);
    EXPECT_GT(size + f.written, kLimit) << "room for one more was refused";
    LogCapture log;
    PreferenceStore again(path, kLimit);
    EXPECT_TRUE(log.Records().empty());
    EXPECT_EQ(again.GetString("big").size(), taken * f.unit.size());
  }
}
