#include "platform/fs/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

using namespace Engine;
namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qf-fs-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

}  // namespace

TEST_F(AtomicFileTest, ReplacesWholeAndLeavesNothingBeside) {
  const fs::path target = dir_ / "a.json";
  std::string big(1 << 20, 'x');
  big += std::string("\0tail", 5);
  for (bool sync : {true, false})
    for (const std::string& content : {std::string("first"), big, std::string()}) {
      Fs::WriteResult r = Fs::ReplaceFile(target.string(), content, 0666, sync);
      EXPECT_TRUE(r.ok()) << r.Describe();
      EXPECT_EQ(Read(target), content);
      EXPECT_EQ(Names(dir_), std::vector<std::string>{"a.json"});
    }
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~static_cast<unsigned>([] { mode_t m = ::umask(0); ::umask(m); return m; }()));
  ASSERT_TRUE(Fs::ReplaceFile(target.string(), "private", 0600).ok());
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AtomicFileTest, AFailedReplaceKeepsTheOldFileAndCleansUp) {
  // The target is a non-empty folder: the rename fails after the temporary was written.
  const fs::path target = dir_ / "taken";
  fs::create_directory(target);
  std::ofstream(target / "keep") << "k";
  Fs::WriteResult r = Fs::ReplaceFile(target.string(), "data");
  EXPECT_FALSE(r.replaced);
  EXPECT_EQ(r.failedStep, "rename");
  EXPECT_NE(r.Describe().find("rename failed"), std::string::npos) << r.Describe();
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"taken"}) << "the temporary is gone";
  EXPECT_EQ(Read(target / "keep"), "k");

  // No folder to write in: nothing is made.
  r = Fs::ReplaceFile((dir_ / "missing" / "x").string(), "data");
  EXPECT_FALSE(r.replaced);
  EXPECT_EQ(r.failedStep, "create");
  EXPECT_EQ(r.error, ENOENT);
}

TEST_F(AtomicFileTest, StaleTemporariesOfThatTargetAreRemovedAndNothingElse) {
  for (const char* name : {"p.json", "p.json.tmpAb12Cd", "p.json.tmp-notes", "p.json.tmpAb12Cde", "q.json.tmpAb12Cd"})
    std::ofstream(dir_ / name) << name;
  fs::create_directory(dir_ / "p.json.tmpFolder");
  Fs::RemoveStaleTemporaries((dir_ / "p.json").string());
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"p.json", "p.json.tmp-notes", "p.json.tmpAb12Cde",
                                                   "p.json.tmpFolder", "q.json.tmpAb12Cd"}));
}

TEST_F(AtomicFileTest, BoundedReadRefusesWhatIsNotASmallRegularFile) {
  const fs::path small = dir_ / "small";
  std::ofstream(small) << "12345";
  fs::create_directory(dir_ / "folder");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir_ / "zero");
  fs::create_symlink(small, dir_ / "link");
  struct Case {
    const char* name;
    std::size_t limit;
    Fs::ReadStatus status;
    const char* reason;
  };
  const Case cases[] = {
      {"small", 5, Fs::ReadStatus::Ok, ""},
      {"link", 5, Fs::ReadStatus::Ok, ""},
      {"small", 4, Fs::ReadStatus::TooLarge, "5 bytes, over the limit of 4"},
      {"folder", 100, Fs::ReadStatus::NotRegular, "folder"},
      {"fifo", 100, Fs::ReadStatus::NotRegular, "FIFO"},
      {"zero", 100, Fs::ReadStatus::NotRegular, "device"},
      {"absent", 100, Fs::ReadStatus::Missing, ""},
      {"small/below", 100, Fs::ReadStatus::Missing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fs::ReadResult r = Fs::ReadRegularFile((dir_ / c.name).string(), c.limit);
    EXPECT_EQ(r.status, c.status) << r.reason;
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
    EXPECT_EQ(r.bytes, c.status == Fs::ReadStatus::Ok ? "12345" : "");
  }
}

TEST_F(AtomicFileTest, SetAsideNeverReplacesAnEarlierCopy) {
  const fs::path file = dir_ / "prefs.json";
  std::vector<std::string> aside;
  for (const char* content : {"one", "two", "three"}) {
    std::ofstream(file) << content;
    int error = -1;
    aside.push_back(Fs::SetAside(file.string(), "damaged", error));
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(fs::exists(file));
  }
  // Within one second the names differ by their "-N" suffix.
  std::set<std::string> contents;
  for (const auto& a : aside) {
    EXPECT_TRUE(std::regex_match(fs::path(a).filename().string(),
                                 std::regex(R"(prefs\.json\.damaged-\d{8}-\d{6}(-\d+)?)")))
        << a;
    contents.insert(Read(a));
  }
  EXPECT_EQ(contents, (std::set<std::string>{"one", "two", "three"}));
  int error = 0;
  EXPECT_EQ(Fs::SetAside((dir_ / "absent").string(), "damaged", error), "");
  EXPECT_EQ(error, ENOENT);
}
