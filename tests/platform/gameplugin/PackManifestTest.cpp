#include "platform/gameplugin/PackManifest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using Engine::PackKind;
using Engine::PackManifest;
using Engine::PackVersion;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const char* kUuid = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";

std::string Doc(const std::string& format, const std::string& header, const std::string& modules,
                const std::string& rest = "") {
  return "{\"format_version\": " + format + ", \"header\": {" + header + "}, \"modules\": " + modules + rest + "}";
}

TEST(PackManifest, ReadsEachFormatVersion) {
  struct Case {
    std::string text;
    int format;
    std::string version;
    std::string minEngine;
  } cases[] = {
      {Doc("1", R"("name": "Old", "uuid": ")" + std::string(kUuid) + R"(", "version": [0, 3, 1])",
           R"([{"type": "resources", "uuid": "3f2504e0-4f89-41d3-9a0c-0305e82c3302", "version": [0, 3, 1]}])"),
       1, "0.3.1", ""},
      {Doc("2", R"("name": "Two", "uuid": ")" + std::string(kUuid) + R"(", "version": [1, 2, 3], "min_engine_version": [1, 20, 50])",
           R"([{"type": "data"}])"),
       2, "1.2.3", "1.20.50"},
      {"// a comment the game accepts\n" +
           Doc("3", R"("name": "Three", "uuid": ")" + std::string(kUuid) + R"(", "version": "2.0.0-beta.1", "min_engine_version": "1.21.0")",
               R"([{"type": "script", "language": "javascript"}])"),
       3, "2.0.0-beta.1", "1.21.0"},
      // Hand-edited manifests often keep a comma after the last member or element; the game reads them.
      {"\xEF\xBB\xBF{\"format_version\": 2, /* \"x\", } */ \"header\": {\"name\": \"a,]\", \"uuid\": \"" + std::string(kUuid) +
           "\", \"version\": [1, 0, 0,], // , }\n},\n \"modules\": [{\"type\": \"resources\",} , ],\n}",
       2, "1.0.0", ""},
  };
  for (const Case& c : cases) {
    std::string error;
    auto m = PackManifest::Parse(c.text, error);
    ASSERT_TRUE(m) << c.text << " -> " << error;
    EXPECT_EQ(m->formatVersion, c.format);
    EXPECT_EQ(m->uuid, "3f2504e0-4f89-41d3-9a0c-0305e82c3301") << "uuids compare in lower case";
    EXPECT_EQ(m->version.ToString(), c.version);
    EXPECT_EQ(m->minEngineVersion ? m->minEngineVersion->ToString() : "", c.minEngine);
  }
}

TEST(PackManifest, ModuleTypesDecideTheKind) {
  struct Case {
    std::string modules;
    PackKind kind;
  } cases[] = {
      {R"([{"type": "resources"}])", PackKind::Resource},
      {R"([{"type": "data"}])", PackKind::Behavior},
      {R"([{"type": "data"}, {"type": "script"}])", PackKind::Behavior},
      {R"([{"type": "client_data"}])", PackKind::Behavior},
      {R"([{"type": "skin_pack"}])", PackKind::Skin},
      {R"([{"type": "world_template"}])", PackKind::WorldTemplate},
      {R"([{"type": "something_new"}, {"type": "resources"}])", PackKind::Resource},
  };
  for (const Case& c : cases) {
    std::string error;
    auto m = PackManifest::Parse(Doc("2", R"("uuid": ")" + std::string(kUuid) + R"(", "version": [1, 0, 0])", c.modules), error);
    ASSERT_TRUE(m) << c.modules << " -> " << error;
    EXPECT_EQ(m->kind, c.kind) << c.modules;
  }
}

TEST(PackManifest, DependenciesOnPacksAreKeptAndScriptModulesSkipped) {
  std::string error;
  auto m = PackManifest::Parse(
      Doc("2", R"("uuid": ")" + std::string(kUuid) + R"(", "version": [1, 0, 0])", R"([{"type": "data"}])",
          R"(, "dependencies": [{"module_name": "@minecraft/server", "version": "1.8.0"},
                                {"uuid": "b26a4d4c-afdf-4690-88f8-931846312678", "version": [0, 1, 0]},
                                {"uuid": "6F4B6893-1BB6-42FD-B458-7FA3D0C89616", "version": [0, 1, 0]},
                                {"uuid": "AAAAAAAA-0000-4000-8000-000000000001", "version": [1, 0, 0]},
                                {"uuid": "aaaaaaaa-0000-4000-8000-000000000001", "version": [1, 0, 0]}])"),
      error);
  ASSERT_TRUE(m) << error;
  EXPECT_THAT(m->dependencies, ElementsAre("aaaaaaaa-0000-4000-8000-000000000001"));
}

TEST(PackManifest, ErrorsSayWhatIsWrong) {
  const std::string header = R"("uuid": ")" + std::string(kUuid) + R"(", "version": [1, 0, 0])";
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"{\n\"format_version\": 2,\n\"header\": }", "manifest.json is not valid JSON (line 3)"},
      {"[1, 2]", "does not describe a pack"},
      {R"({"format_version": 2, "header": {"name": 1e999999}})", "a number in it is out of range"},
      {Doc("4", header, R"([{"type": "data"}])"), "format version 4"},
      {R"({"header": {}, "modules": []})", "no format_version"},
      {R"({"format_version": 2, "modules": [{"type": "data"}]})", "has no header"},
      {Doc("2", R"("uuid": "not-a-uuid", "version": [1, 0, 0])", R"([{"type": "data"}])"), "no valid pack uuid"},
      {Doc("2", R"("uuid": ")" + std::string(kUuid) + R"(", "version": [1, 0])", R"([{"type": "data"}])"), "no valid pack version"},
      {Doc("2", R"("uuid": ")" + std::string(kUuid) + R"(", "version": [1, -1, 0])", R"([{"type": "data"}])"), "no valid pack version"},
      {Doc("2", R"("uuid": ")" + std::string(kUuid) + R"(", "version": "1.0")", R"([{"type": "data"}])"), "no valid pack version"},
      {Doc("2", header + R"(, "min_engine_version": "soon")", R"([{"type": "data"}])"), "invalid min_engine_version"},
      {Doc("2", header, "[]"), "lists no modules"},
      {Doc("2", header, R"([{"type": "nothing_known"}])"), "no module of a kind the game knows"},
      {Doc("2", header, R"([{"type": "resources"}, {"type": "data"}])"), "mixes modules of a resource pack and a behaviour pack"},
      {Doc("2", header, R"([{"type": "data"}])", R"(, "dependencies": [{"uuid": 7}])"), "dependency with an invalid uuid"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(PackManifest::Parse(c.text, error)) << c.text;
    EXPECT_THAT(error, HasSubstr(c.error)) << c.text;
  }
}

TEST(PackVersion, ParsesAndOrders) {
  EXPECT_FALSE(PackVersion::Parse("1.2"));
  EXPECT_FALSE(PackVersion::Parse("1.2.3.4"));
  EXPECT_FALSE(PackVersion::Parse("1..3"));
  EXPECT_FALSE(PackVersion::Parse("01.2.3"));
  EXPECT_FALSE(PackVersion::Parse("1.2.3-"));
  EXPECT_FALSE(PackVersion::Parse(" 1.2.3"));
  EXPECT_EQ(PackVersion::Parse("1.2.3+build.5")->ToString(), "1.2.3");
  const char* ascending[] = {"0.9.9", "1.0.0-alpha", "1.0.0-beta", "1.0.0", "1.0.1", "1.2.0", "1.10.0", "2.0.0"};
  for (std::size_t i = 1; i < std::size(ascending); ++i)
    EXPECT_LT(*PackVersion::Parse(ascending[i - 1]), *PackVersion::Parse(ascending[i]))
        << ascending[i - 1] << " < " << ascending[i];
}

TEST(PackVersion, GameVersionsInTheGamesOwnFormsCompareByThreeNumbers) {
  struct Case {
    const char* text;
    const char* shown;  // empty: refused
  } cases[] = {
      {"1.21.80", "1.21.80"},       {"1.21.80.3", "1.21.80.3"}, {"v1.21.80.3", "1.21.80.3"},
      {" 1.21.80 ", "1.21.80"},     {"1.20.81.01", "1.20.81.1"}, {"1.21", "1.21.0"},
      {"1", ""},                    {"1.21.80.3.1", ""},        {"1..80", ""},
      {"1.21.80.", ""},             {"1.21.80-beta", ""},       {"latest", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    auto v = PackVersion::ParseGame(c.text);
    EXPECT_EQ(v ? v->ToString() : "", c.shown) << c.text;
  }
  // The game holds every build of 1.21.80 to be 1.21.80: a pack for 1.21.80 fits 1.21.80.3, one
  // for 1.21.81 does not.
  const PackVersion game = *PackVersion::ParseGame("1.21.80.3");
  EXPECT_FALSE(game < *PackVersion::Parse("1.21.80"));
  EXPECT_EQ(game, *PackVersion::Parse("1.21.80"));
  EXPECT_LT(game, *PackVersion::Parse("1.21.81"));
  EXPECT_LT(*PackVersion::Parse("1.21.79"), game);
  EXPECT_LT(*PackVersion::ParseGame("1.21.9"), *PackVersion::ParseGame("1.21.100.2")) << "numbers, not text";
}

TEST(FolderNames, AreSafeAndReadable) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Ember Palette", "Ember Palette"},
      {"\xC2\xA7" "a\xC2\xA7lGreen\xC2\xA7r Leaves", "Green Leaves"},
      {"../../etc/passwd", "_._etc_passwd"},
      {"..", ""},
      {"...hidden", "hidden"},
      {"-rf", "rf"},
      {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
      {"tab\there\nnew\x01line\x7f", "tab here new line"},
      {"trailing dots...", "trailing dots"},
      {"  spaced   out  ", "spaced out"},
      {"bad \xff\xfe utf8", "bad utf8"},
      // What only looks like UTF-8 is dropped too: a surrogate, overlong forms (one of them a
      // slash), a code point past U+10FFFF.
      {"Sur\xED\xA0\x80rogate", "Surrogate"},
      {"a\xE0\x80\xAF" "b\xC0\xAF" "c\xF0\x80\x80\xAF" "d", "abcd"},
      {"past\xF4\x90\x80\x80 end", "past end"},
      {"Кубики и блоки", "Кубики и блоки"},
      {std::string(100, 'x'), std::string(64, 'x')},
      {std::string(40, 'x') + std::string(10, '\0') + "y", std::string(40, 'x') + " y"},
  };
  for (const Case& c : cases) EXPECT_EQ(Engine::SanitizeFolderName(c.in), c.out) << c.in;
  // Cut at 64 bytes without splitting a character.
  std::string cyrillic;
  for (int i = 0; i < 40; ++i) cyrillic += "ж";
  std::string cut = Engine::SanitizeFolderName(cyrillic);
  EXPECT_EQ(cut.size(), 64u);
  EXPECT_EQ(cut, cyrillic.substr(0, 64));
}

}  // namespace
