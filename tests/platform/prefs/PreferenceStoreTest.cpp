#include "platform/host/Host.h"
#include "platform/prefs/PreferenceStore.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/host/Log.h"
#include "platform/prefs/Prefs.h"

namespace {

namespace fs = std::filesystem;
using Engine::LogCapture;
using Engine::LogLevel;
using Engine::PreferenceStore;
using ::testing::HasSubstr;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class PreferenceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    name.erase(std::remove(name.begin(), name.end(), '/'), name.end());
    dir_ = fs::temp_directory_path() / ("qf-prefs-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string PrefsPath() const { return (dir_ / "prefs.json").string(); }

  std::vector<fs::path> DamagedCopies() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().starts_with("prefs.json.damaged-")) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir_;
};

TEST_F(PreferenceStoreTest, ValuesOfBothTypesSurviveSaveAndReload) {
  const std::vector<std::pair<std::string, PreferenceStore::Value>> cases = {
      {"sound", 1},
      {"Language", 30},
      {"min", INT32_MIN},
      {"max", INT32_MAX},
      {"AdmobKeys", std::string(R"({"BannerId":"banner-1/2","x":"\"quoted\"\n"})")},
      {"empty", std::string()},
      {"ключ 🔑", std::string("значение")},
      {"with nul", std::string("a\0b", 3)},
      {"not utf-8", std::string("\xff\xfe raw \xc3", 9)},
  };
  {
    PreferenceStore store(PrefsPath());
    for (const auto& [key, value] : cases) {
      if (const auto* n = std::get_if<std::int32_t>(&value)) store.SetInt(key, *n);
      else store.SetString(key, std::get<std::string>(value));
    }
    ASSERT_TRUE(store.Save());
  }
  PreferenceStore reloaded(PrefsPath());
  ASSERT_EQ(reloaded.Entries().size(), cases.size());
  for (const auto& [key, value] : cases) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(reloaded.HasKey(key));
    if (const auto* n = std::get_if<std::int32_t>(&value)) EXPECT_EQ(reloaded.GetInt(key, -7), *n);
    else EXPECT_EQ(reloaded.GetString(key, "default"), std::get<std::string>(value));
  }

  auto document = nlohmann::json::parse(ReadFile(PrefsPath()));
  EXPECT_EQ(document["format"], 1);
  EXPECT_EQ(document["values"]["sound"], nlohmann::json({{"int", 1}}));
  EXPECT_EQ(document["values"]["empty"], nlohmann::json({{"string", ""}}));
  EXPECT_TRUE(document["values"]["not utf-8"].contains("base64"));
  EXPECT_EQ(fs::status(PrefsPath()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(PreferenceStoreTest, AKeyHoldsOneTypedValue) {
  PreferenceStore store(PrefsPath());
  store.SetInt("IsAdmobNpa", 1);
  EXPECT_TRUE(store.HasKey("IsAdmobNpa"));
  EXPECT_EQ(store.GetString("IsAdmobNpa"), "");
  EXPECT_EQ(store.GetString("IsAdmobNpa", "fallback"), "fallback");

  store.SetString("IsAdmobNpa", "1");
  EXPECT_EQ(store.GetString("IsAdmobNpa"), "1");
  EXPECT_EQ(store.GetInt("IsAdmobNpa"), 0);
  EXPECT_EQ(store.GetInt("IsAdmobNpa", 5), 5);
  EXPECT_EQ(store.Entries().size(), 1u);

  EXPECT_FALSE(store.HasKey("missing"));
  EXPECT_EQ(store.GetInt("missing", 42), 42);
  EXPECT_EQ(store.GetString("missing", "d"), "d");
}

TEST_F(PreferenceStoreTest, DeletionsAreSavedToo) {
  {
    PreferenceStore store(PrefsPath());
    store.SetInt("a", 1);
    store.SetString("b", "two");
    store.SetInt("c", 3);
    store.DeleteKey("b");
    EXPECT_FALSE(store.HasKey("b"));
    store.Save();
  }
  {
    PreferenceStore store(PrefsPath());
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_EQ(store.GetInt("a"), 1);
    store.DeleteAll();
    EXPECT_TRUE(store.Entries().empty());
    store.Save();
  }
  PreferenceStore store(PrefsPath());
  EXPECT_TRUE(store.Entries().empty());
}

TEST_F(PreferenceStoreTest, WritesOnlyWhenSomethingChanged) {
  PreferenceStore store(PrefsPath());
  EXPECT_TRUE(store.FlushIfDirty());
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(store.WriteCount(), 0);
  EXPECT_FALSE(fs::exists(PrefsPath()));

  store.SetInt("sound", 1);
  EXPECT_TRUE(store.IsDirty());
  store.FlushIfDirty();
  EXPECT_EQ(store.WriteCount(), 1);
  EXPECT_TRUE(fs::exists(PrefsPath()));

  // None of these changes anything.
  store.FlushIfDirty();
  store.Save();
  store.SetInt("sound", 1);
  store.DeleteKey("never set");
  store.FlushIfDirty();
  EXPECT_EQ(store.WriteCount(), 1);

  store.SetInt("sound", 0);
  store.SetString("lastModName", "castle.mcworld");  // two sets in one frame: one write
  store.FlushIfDirty();
  store.FlushIfDirty();
  EXPECT_EQ(store.WriteCount(), 2);
  EXPECT_FALSE(store.IsDirty());
}

TEST_F(PreferenceStoreTest, UnsavedChangesAreWrittenOnDestruction) {
  { PreferenceStore(PrefsPath()).SetString("lastModName", "m.mcpack"); }
  EXPECT_EQ(PreferenceStore(PrefsPath()).GetString("lastModName"), "m.mcpack");
}

TEST_F(PreferenceStoreTest, MissingFileAndFolderStartEmptyWithoutALogLine) {
  LogCapture capture;
  fs::path nested = dir_ / "a" / "b" / "prefs.json";
  PreferenceStore store(nested.string());
  EXPECT_TRUE(store.Entries().empty());
  EXPECT_TRUE(fs::is_directory(nested.parent_path()));
  store.SetInt("x", 1);
  EXPECT_TRUE(store.Save());
  EXPECT_TRUE(capture.Records().empty());
}

struct DamagedCase {
  const char* name;
  std::string content;
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class PreferenceStoreDamaged : public PreferenceStoreTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(PreferenceStoreDamaged, IsSetAsideReportedOnceAndDefaultsUsed) {
  const std::string content = GetParam().content;
  WriteFile(PrefsPath(), content);
  LogCapture capture;
  {
    PreferenceStore store(PrefsPath());
    EXPECT_TRUE(store.Entries().empty());
    EXPECT_EQ(store.GetInt("sound", 1), 1);
    store.SetInt("sound", 0);
    EXPECT_TRUE(store.Save());
    store.FlushIfDirty();
  }
  auto damaged = DamagedCopies();
  ASSERT_EQ(damaged.size(), 1u);
  EXPECT_TRUE(std::regex_match(damaged[0].filename().string(), std::regex(R"(prefs\.json\.damaged-\d{8}-\d{6})")))
      << damaged[0];
  EXPECT_EQ(ReadFile(damaged[0]), content);

  auto warnings = capture.Messages(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0], HasSubstr(PrefsPath()));
  EXPECT_THAT(warnings[0], HasSubstr(damaged[0].string()));
  EXPECT_EQ(capture.Records().size(), 1u);

  // The new file is sound: the next start neither warns nor loses the value.
  capture.Clear();
  EXPECT_EQ(PreferenceStore(PrefsPath()).GetInt("sound", 1), 0);
  EXPECT_TRUE(capture.Records().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreferenceStoreDamaged,
    ::testing::Values(
        DamagedCase{"Empty", ""},
        DamagedCase{"Truncated", R"({"format":1,"values":{"sound":{"int":1})"},
        DamagedCase{"NotJson", "sound=1\n"},
        DamagedCase{"InvalidUtf8", "{\"format\":1,\"values\":{\"\xff\":{\"int\":1}}}"},
        DamagedCase{"TopLevelArray", "[1,2]"},
        DamagedCase{"NoFormat", R"({"values":{}})"},
        DamagedCase{"FutureFormat", R"({"format":2,"values":{}})"},
        DamagedCase{"ValuesNotObject", R"({"format":1,"values":[]})"},
        DamagedCase{"UntypedValue", R"({"format":1,"values":{"sound":1}})"},
        DamagedCase{"UnknownType", R"({"format":1,"values":{"sound":{"float":1.5}}})"},
        DamagedCase{"TwoTypes", R"({"format":1,"values":{"sound":{"int":1,"string":"1"}}})"},
        DamagedCase{"IntAsText", R"({"format":1,"values":{"sound":{"int":"1"}}})"},
        DamagedCase{"IntOutOfRange", R"({"format":1,"values":{"sound":{"int":2147483648}}})"},
        DamagedCase{"IntFraction", R"({"format":1,"values":{"sound":{"int":1.5}}})"},
        DamagedCase{"BadBase64", R"({"format":1,"values":{"b":{"base64":"@@@"}}})"},
        DamagedCase{"NumberPastADouble", R"({"format":1e400,"values":{}})"}),
    [](const ::testing::TestParamInfo<DamagedCase>& c) { return std::string(c.param.name); });

TEST_F(PreferenceStoreTest, AnEarlierDamagedCopyIsNeverOverwritten) {
  LogCapture capture;
  WriteFile(PrefsPath(), "first damage");
  { PreferenceStore store(PrefsPath()); }
  WriteFile(PrefsPath(), "second damage");
  { PreferenceStore store(PrefsPath()); }
  auto damaged = DamagedCopies();
  ASSERT_EQ(damaged.size(), 2u);
  std::vector<std::string> contents{ReadFile(damaged[0]), ReadFile(damaged[1])};
  EXPECT_THAT(contents, ::testing::UnorderedElementsAre("first damage", "second damage"));
  EXPECT_EQ(capture.Count(LogLevel::Warning), 2);
}

TEST_F(PreferenceStoreTest, AFailedWriteIsLoggedOnceAndKeepsTheValues) {
  // A regular file where the folder should be: fails for every user, root included.
  fs::path blocker = dir_ / "data";
  WriteFile(blocker, "not a folder");
  const std::string path = (blocker / "prefs.json").string();
  LogCapture capture;
  PreferenceStore store(path);
  store.SetInt("sound", 1);
  store.SetString("consent", "true");
  EXPECT_FALSE(store.Save());
  for (int frame = 0; frame < 5; ++frame) EXPECT_FALSE(store.FlushIfDirty());

  auto errors = capture.Messages(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr(blocker.string()));
  EXPECT_TRUE(store.IsDirty());
  EXPECT_EQ(store.GetInt("sound"), 1);
  EXPECT_EQ(store.GetString("consent"), "true");
  EXPECT_EQ(store.WriteCount(), 0);

  // Once the folder can be made, the next flush writes everything that was kept.
  fs::remove(blocker);
  EXPECT_TRUE(store.FlushIfDirty());
  EXPECT_EQ(store.WriteCount(), 1);
  EXPECT_EQ(capture.Messages(LogLevel::Error).size(), 1u);
  EXPECT_EQ(PreferenceStore(path).GetString("consent"), "true");
}

TEST_F(PreferenceStoreTest, TemporariesLeftByACrashAreRemovedAtLoad) {
  WriteFile(dir_ / "prefs.json.tmpAb12Cd", "partial");
  WriteFile(dir_ / "prefs.json.tmp-notes", "someone else's");
  PreferenceStore store(PrefsPath());
  EXPECT_FALSE(fs::exists(dir_ / "prefs.json.tmpAb12Cd"));
  EXPECT_TRUE(fs::exists(dir_ / "prefs.json.tmp-notes"));
}

TEST_F(PreferenceStoreTest, SharedStoreAndFacade) {
  Engine::Host host;
  PreferenceStore* before = PreferenceStore::Shared();
  ASSERT_NE(before, nullptr);  // a memory-only store stands in until the host sets one
  {
    PreferenceStore store(PrefsPath());
    PreferenceStore::SetShared(&store);
    EXPECT_EQ(PreferenceStore::Shared(), &store);
    Engine::Prefs::SetInt("Language", 20);
    Engine::Prefs::SetString("AdmobKeys", "{}");
    EXPECT_TRUE(Engine::Prefs::HasKey("Language"));
    EXPECT_EQ(Engine::Prefs::GetInt("Language"), 20);
    EXPECT_TRUE(Engine::Prefs::Save());
    EXPECT_EQ(store.WriteCount(), 1);
  }
  // A destroyed store is no longer shared.
  EXPECT_NE(PreferenceStore::Shared(), nullptr);
  EXPECT_FALSE(PreferenceStore::Shared()->HasKey("Language"));
}

}  // namespace
