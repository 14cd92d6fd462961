// The files of one import as one set, as download sites ship add-ons: the behaviour and the
// resource half as two .mcpack files that need each other, chains of packs, halves imported one
// command at a time, and a half that is older than the one installed. The archives are made by
// the tools players use (Info-ZIP's zip, bsdtar) where this machine has them, else in memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "TestArchives.h"
#include "platform/gameplugin/InstalledPacks.h"
#include "platform/gameplugin/PackImporter.h"
#include "platform/gameplugin/PackManager.h"

namespace {

namespace fs = std::filesystem;
using Engine::ImportResult;
using Engine::PackKind;
using QfTest::ManifestFields;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Runs Engine::ImportSet against a temporary game folder, once for each archiver in Tools(). A
// test describes packs as ManifestFields, PackFile writes them to a source folder and packs that
// folder with the tool under test, Run imports the archives as one set, and Installed reads back
// what the game folder then holds. Tests judge both the returned ImportResult list, which follows
// the order of the files given, and the folder itself. The game folder keeps its contents between
// Run calls within a test, so tests that try two orders empty it in between, while others build on
// what the earlier call left.
const std::string kLogic = "5a1d0c3e-7b21-4c0a-9e11-2f6a4b8c0d01";
// The two ids are fixed because Logic() and Looks() name each other's id as a dependency before
// either pack exists, and because the expected warnings quote them.
const std::string kLooks = "5a1d0c3e-7b21-4c0a-9e11-2f6a4b8c0d02";

// The shell's `command -v` exits with 0 only if it finds the tool, and its output is thrown away.
// `tool` goes into the command unquoted, so it must be a plain word.
bool OnPath(const char* tool) {
  const std::string probe = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

// Writes a pack's files below `folder` and packs them into `archive` with the named tool.
using Packer = std::function<void(const fs::path& folder, const fs::path& archive)>;

// One value of the test parameter. `name` becomes the suffix of the test's name, so it must be
// unique in the list and hold only letters, digits and underscores, as GoogleTest demands.
struct Tool {
  std::string name;
  Packer pack;
};

// GoogleTest prints the parameter of a failing test through this operator; without it the output
// would be a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const Tool& tool) { return os << tool.name; }

// Runs when the suite is instantiated, before the tests start. The in-memory packer needs no
// program, so the list is never empty and the tests run on machines that have none of the tools.
std::vector<Tool> Tools() {
  std::vector<Tool> tools;
  tools.push_back({"memory", [](const fs::path& folder, const fs::path& archive) {
                     std::vector<QfTest::ZipItem> items;
                     // Only the relative path is used here, not the digest: it locates the file to
                     // read and becomes the item's name in the archive.
                     for (const auto& [path, digest] : QfTest::DigestsOf(folder))
                       items.push_back({path, QfTest::ReadBytes(folder / path)});
                     QfTest::WriteBytes(archive, QfTest::MakeZip(items));
                   }});
  if (OnPath("zip"))
    tools.push_back({"zip", [](const fs::path& folder, const fs::path& archive) {
                       // Changing into the folder first keeps the outer path out of the archive's
                       // entries. It also means `archive` has to be an absolute path, and the
                       // quotes hold names with spaces, such as "Circle Logic.mcpack", together as
                       // one argument.
                       const std::string cmd = "cd '" + folder.string() + "' && zip -q -r '" + archive.string() + "' .";
                       // ASSERT_EQ leaves only this lambda: the failure is recorded, but the test
                       // that asked for the archive carries on.
                       ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
                     }});
  if (OnPath("bsdtar"))
    tools.push_back({"bsdtar", [](const fs::path& folder, const fs::path& archive) {
                       // The format is named outright because bsdtar writes a tar archive by
                       // default. Its -C option does the work of the `cd` in the other commands.
                       const std::string cmd =
                           "bsdtar --format zip -cf '" + archive.string() + "' -C '" + folder.string() + "' .";
                       ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
                     }});
  if (OnPath("7z"))
    tools.push_back({"sevenzip", [](const fs::path& folder, const fs::path& archive) {
                       // -tzip is needed since .mcpack tells 7z nothing about the format. -y keeps
                       // it from waiting for an answer, and its listing is discarded, so only the
                       // exit code reports a failure.
                       const std::string cmd = "cd '" + folder.string() + "' && 7z a -tzip -bd -y '" + archive.string() +
                                               "' . >/dev/null";
                       ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
                     }});
  return tools;
}

// `deps` holds only uuids. The manifest asks for each at version 1.0.0, as the expected warnings
// spell out, so a pack made with the default version satisfies a dependency while one at [0, 9, 0]
// does not.
ManifestFields Half(const std::string& name, const std::string& uuid, const std::string& type,
                    std::vector<std::string> deps, const std::string& version = "[1, 0, 0]") {
  ManifestFields f;
  f.name = name;
  f.uuid = uuid;
  f.moduleType = type;
  f.dependencies = std::move(deps);
  f.version = version;
  return f;
}

// GoogleTest builds a new object for each test and tool, so the temporary folder, the game folder
// and the settings are not shared between tests.
class ImportSetTest : public ::testing::TestWithParam<Tool> {
 protected:
  void SetUp() override {
    game_ = tmp_.Path() / "com.mojang";
    fs::create_directories(game_);
    settings_.gameDir = game_;
  }
  // A pack file made by the tool under test.
  fs::path PackFile(const std::string& file, const ManifestFields& f) {
    // The source folder is named after the archive, so two packs in one test need different file
    // names or their files would mix.
    const fs::path folder = tmp_.Path() / "src" / file;
    QfTest::WriteBytes(folder / "manifest.json", QfTest::Manifest(f));
    // The icon text carries the pack's name, so packs with different names differ in more than
    // their manifests. The escape ends at \x89 because P is not a hex digit.
    QfTest::WriteBytes(folder / "pack_icon.png", "\x89PNG icon of " + f.name);
    const fs::path archive = tmp_.Path() / "in" / file;
    // The archivers do not create the folder they write into.
    fs::create_directories(archive.parent_path());
    GetParam().pack(folder, archive);
    return archive;
  }
  // With Looks() this forms a cycle: neither half can go in first with its dependency already
  // there.
  fs::path Logic() { return PackFile("Circle Logic.mcpack", Half("Circle Logic", kLogic, "data", {kLooks})); }
  fs::path Looks() { return PackFile("Circle Looks.mcpack", Half("Circle Looks", kLooks, "resources", {kLogic})); }
  // Gives "name version" strings in the order ListInstalled returns them, which the tests compare
  // exactly. An entry with no version, such as a world, ends in a space.
  std::vector<std::string> Installed() {
    std::vector<std::string> names;
    for (const auto& e : Engine::ListInstalled(game_)) names.push_back(e.name + " " + e.version);
    return names;
  }
  // One call is one set: files passed together can satisfy each other's dependencies, while files
  // passed in separate calls meet only through what is installed.
  std::vector<ImportResult> Run(const std::vector<fs::path>& files, bool dryRun = false) {
    Engine::ImportOptions options;
    options.dryRun = dryRun;
    return Engine::ImportSet(files, settings_, options);
  }

  QfTest::TempDir tmp_;
  fs::path game_;
  Engine::GamePluginSettings settings_;
};

TEST_P(ImportSetTest, TwoHalvesThatNeedEachOtherGoInTogetherInEitherOrder) {
  const fs::path logic = Logic(), looks = Looks();
  for (bool reversed : {false, true}) {
    // Without emptying the folder, the second order would find both halves installed by the first.
    fs::remove_all(game_);
    fs::create_directories(game_);
    std::vector<fs::path> files = reversed ? std::vector{looks, logic} : std::vector{logic, looks};
    // What check says is what import then does.
    for (bool dryRun : {true, false}) {
      std::vector<ImportResult> results = Run(files, dryRun);
      ASSERT_EQ(results.size(), 2u);
      for (const ImportResult& r : results) {
        EXPECT_TRUE(r.ok) << reversed << dryRun << ": " << r.message;
        EXPECT_THAT(r.warnings, IsEmpty()) << reversed << dryRun;
        EXPECT_THAT(r.message, HasSubstr(dryRun ? "Would install" : "Installed"));
      }
      // The check must leave the folder empty, or the import that follows would not start from the
      // same state.
      if (dryRun) EXPECT_THAT(Installed(), IsEmpty());
    }
    // The listing comes out the same for both orders, so it does not reflect the order of the
    // files.
    EXPECT_THAT(Installed(), ElementsAre("Circle Logic 1.0.0", "Circle Looks 1.0.0")) << reversed;
  }
}

// The files come with the dependent pack first, so each dependency has to be looked up in the
// whole set and not just among the files before it. The last pack needs nothing, which ends the
// chain.
TEST_P(ImportSetTest, AChainResolvesFromTheTopDown) {
  const std::string top = QfTest::FreshUuid(), middle = QfTest::FreshUuid(), base = QfTest::FreshUuid();
  std::vector<ImportResult> results = Run({PackFile("Top.mcpack", Half("Top", top, "data", {middle})),
                                           PackFile("Middle.mcpack", Half("Middle", middle, "data", {base})),
                                           PackFile("Base.mcpack", Half("Base", base, "data", {}))});
  for (const ImportResult& r : results) {
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_THAT(r.warnings, IsEmpty());
  }
  EXPECT_EQ(Installed().size(), 3u);
}

// An outdated dependency does not stop the import: both files succeed, and the warning sits on the
// file that needs the newer version, not on the one that is too old.
TEST_P(ImportSetTest, ADependencyOnlyAtAnOlderVersionIsWarnedAbout) {
  const std::string top = QfTest::FreshUuid(), base = QfTest::FreshUuid();
  std::vector<ImportResult> results = Run({PackFile("Top.mcpack", Half("Top", top, "data", {base})),
                                           PackFile("Base.mcpack", Half("Base", base, "data", {}, "[0, 9, 0]"))});
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[0].ok) << results[0].message;
  EXPECT_THAT(results[0].warnings,
              ElementsAre("\"Top\" needs \"Base\" (uuid " + base +
                          ", version 1.0.0), but only version 0.9.0 is among the files imported or installed; the "
                          "game will ask for it when a world turns \"Top\" on"));
  EXPECT_THAT(results[1].warnings, IsEmpty());
}

// The half that comes first is accepted with a warning, and the second completes the pair without
// one, since its dependency is found in the game folder.
TEST_P(ImportSetTest, HalvesImportedOneCommandAtATimeAreBothInAfterTheSecond) {
  const fs::path logic = Logic(), looks = Looks();
  for (bool logicFirst : {true, false}) {
    fs::remove_all(game_);
    fs::create_directories(game_);
    const fs::path first = logicFirst ? logic : looks, second = logicFirst ? looks : logic;
    const std::string needs = logicFirst ? "Circle Logic" : "Circle Looks";
    const std::string missing = logicFirst ? kLooks : kLogic;
    // The missing pack appears by uuid alone, because its name is in a file the importer has not
    // been given. With Logic first, the text says "Circle Logic" needs kLooks.
    const std::string warning = "\"" + needs + "\" needs a pack (uuid " + missing +
                                ", version 1.0.0), which is neither among the files imported nor installed; the "
                                "game will ask for it when a world turns \"" + needs + "\" on";
    // check says what the import will: it goes in, with the warning.
    ImportResult predicted = Run({first}, true)[0];
    EXPECT_TRUE(predicted.ok) << predicted.message;
    EXPECT_THAT(predicted.warnings, ElementsAre(warning));

    ImportResult one = Run({first})[0];
    EXPECT_TRUE(one.ok) << one.message;
    EXPECT_THAT(one.warnings, ElementsAre(warning));
    ImportResult two = Run({second})[0];
    EXPECT_TRUE(two.ok) << two.message;
    EXPECT_THAT(two.warnings, IsEmpty());
    EXPECT_THAT(Installed(), ElementsAre("Circle Logic 1.0.0", "Circle Looks 1.0.0")) << logicFirst;
  }
  // Removing still protects what the other half needs.
  EXPECT_THROW(Engine::RemovePacks(game_, {"Circle Looks"}, false), Engine::PackManagerError);
  // The refused removal must not have deleted anything before it threw.
  EXPECT_EQ(Installed().size(), 2u);
}

TEST_P(ImportSetTest, ADependencyInARefusedFileIsNamedInTheWarning) {
  // Version 1.21.0 is below the 1.30.0 that Looks asks for, so that file is refused, while Logic
  // still goes in.
  settings_.gameVersion = Engine::PackVersion{1, 21, 0, {}};
  ManifestFields looks = Half("Circle Looks", kLooks, "resources", {});
  looks.minEngine = "[1, 30, 0]";
  std::vector<ImportResult> results = Run({Logic(), PackFile("Circle Looks.mcpack", looks)});
  EXPECT_TRUE(results[0].ok) << results[0].message;
  // The refused file was read far enough to know its name, so the warning can say "Circle Looks"
  // where an absent pack would be given by uuid only.
  EXPECT_THAT(results[0].warnings, ElementsAre(HasSubstr("\"Circle Logic\" needs \"Circle Looks\" (uuid " + kLooks)));
  EXPECT_FALSE(results[1].ok);
  EXPECT_THAT(results[1].message, HasSubstr("needs game version 1.30.0 or newer"));
  EXPECT_THAT(Installed(), ElementsAre("Circle Logic 1.0.0"));
}

TEST_P(ImportSetTest, AnOlderHalfKeepsTheNewerOneAndTheRestGoesIn) {
  // Written straight into the game folder, so version 2.0.0 is in place before the importer runs.
  QfTest::WriteBytes(game_ / "resource_packs/Looks/manifest.json",
                     QfTest::Manifest(Half("Circle Looks", kLooks, "resources", {kLogic}, "[2, 0, 0]")));
  const fs::path folder = tmp_.Path() / "src" / "addon";
  QfTest::WriteBytes(folder / "BP/manifest.json", QfTest::Manifest(Half("Circle Logic", kLogic, "data", {kLooks})));
  QfTest::WriteBytes(folder / "RP/manifest.json", QfTest::Manifest(Half("Circle Looks", kLooks, "resources", {kLogic})));
  const fs::path addon = tmp_.Path() / "in" / "Circle.mcaddon";
  fs::create_directories(addon.parent_path());
  // Both halves travel in one archive here, so a single result has to report one pack installed
  // and another kept.
  GetParam().pack(folder, addon);

  for (bool dryRun : {true, false}) {
    ImportResult r = Run({addon}, dryRun)[0];
    EXPECT_TRUE(r.ok) << r.message;
    // The warning is worded the same for the check and the import; only the message changes from
    // "Would keep" to "Kept".
    EXPECT_THAT(r.warnings, ElementsAre("A newer version (2.0.0) of \"Circle Looks\" is installed and is kept; "
                                        "this file's version 1.0.0 is left out"));
    EXPECT_THAT(r.message, HasSubstr(std::string(dryRun ? "Would keep" : "Kept") + " \"Circle Looks\" 2.0.0 in place of 1.0.0"));
  }
  EXPECT_THAT(Installed(), ElementsAre("Circle Logic 1.0.0", "Circle Looks 2.0.0"));
  // Once all of it is in place, the same file changes nothing and says so.
  ImportResult again = Run({addon})[0];
  // Nothing is left to install: Logic is there at the same version and Looks at a newer one.
  // newerInstalled tells this outcome from other failures.
  EXPECT_FALSE(again.ok);
  EXPECT_TRUE(again.newerInstalled) << again.message;
}

// Both files carry the same uuid, which makes them one pack. The file with 1.0.0 still counts as
// ok although it is left out, because the set as a whole brings the pack at 1.1.0.
TEST_P(ImportSetTest, APackInTwoFilesGoesInOnceAtItsHighestVersion) {
  const std::string uuid = QfTest::FreshUuid();
  std::vector<ImportResult> results = Run({PackFile("old.mcpack", Half("Twice", uuid, "resources", {}, "[1, 0, 0]")),
                                           PackFile("new.mcpack", Half("Twice", uuid, "resources", {}, "[1, 1, 0]"))});
  EXPECT_TRUE(results[0].ok);
  EXPECT_EQ(results[0].message, "\"Twice\" 1.0.0 comes with \"new.mcpack\"");
  EXPECT_THAT(results[0].warnings, ElementsAre("\"Twice\" 1.0.0 is left out: \"new.mcpack\" brings version 1.1.0"));
  EXPECT_TRUE(results[1].ok) << results[1].message;
  EXPECT_THAT(Installed(), ElementsAre("Twice 1.1.0"));
}

// Two different packs share a name and so compete for one folder. The check creates no folders,
// yet it has to reckon with the one the first file would take in order to predict "Twin (2)" for
// the second.
TEST_P(ImportSetTest, CheckNamesTheFoldersTheImportThenUses) {
  const std::vector<fs::path> files = {PackFile("a.mcpack", Half("Twin", QfTest::FreshUuid(), "resources", {})),
                                       PackFile("b.mcpack", Half("Twin", QfTest::FreshUuid(), "resources", {}))};
  std::vector<std::string> predicted, done;
  // at(0) throws when a result has no items, which fails the test instead of reading past the end.
  for (const ImportResult& r : Run(files, true)) predicted.push_back(r.items.at(0).path.filename().string());
  for (const ImportResult& r : Run(files)) done.push_back(r.items.at(0).path.filename().string());
  EXPECT_THAT(predicted, ElementsAre("Twin", "Twin (2)"));
  EXPECT_EQ(predicted, done);
}

TEST_P(ImportSetTest, ACheckFromTheManifestsAloneSaysWhatTheFullCheckSays) {
  const fs::path logic = Logic(), looks = Looks();
  // Flattens a check into lines of text so that two checks can be compared whole. A message
  // starting with "10 " means ok and not already installed.
  auto said = [&](const std::vector<fs::path>& files, bool fromManifests) {
    Engine::ImportOptions options;
    options.dryRun = true;
    options.fromManifests = fromManifests;
    std::vector<std::string> lines;
    for (const ImportResult& r : Engine::ImportSet(files, settings_, options)) {
      lines.push_back(std::to_string(r.ok) + std::to_string(r.alreadyInstalled) + " " + r.message);
      for (const std::string& w : r.warnings) lines.push_back("warning: " + w);
    }
    return lines;
  };
  // The state grows with each round: nothing installed, then Logic, then both halves. Two sets of
  // files are checked in each, giving six comparisons.
  for (int installedNow = 0; installedNow < 3; ++installedNow) {
    if (installedNow == 1) Run({logic});
    if (installedNow == 2) Run({looks});
    for (const auto& files : {std::vector{logic}, std::vector{looks, logic}})
      EXPECT_EQ(said(files, true), said(files, false)) << installedNow;
  }
}

// Two packs and a world sit below a wrapper folder, beside screenshots and text files, in a file
// named .mcpack as if it held one pack. The three are to be found and the rest ignored without a
// warning.
TEST_P(ImportSetTest, WrappersAndClutterAsPlayersPackThem) {
  const fs::path folder = tmp_.Path() / "src" / "shared";
  QfTest::WriteBytes(folder / "Circle v2/Logic/manifest.json", QfTest::Manifest(Half("Circle Logic", kLogic, "data", {kLooks})));
  QfTest::WriteBytes(folder / "Circle v2/Looks/manifest.json", QfTest::Manifest(Half("Circle Looks", kLooks, "resources", {kLogic})));
  QfTest::WriteBytes(folder / "Circle v2/Screenshots/1.png", "png");
  QfTest::WriteBytes(folder / "Circle v2/How to install/README.txt", "double-click");
  QfTest::WriteBytes(folder / "Circle v2/Island/level.dat", "LEVEL");
  QfTest::WriteBytes(folder / "Circle v2/Island/levelname.txt", "Circle Island");
  QfTest::WriteBytes(folder / "readme.txt", "hi");
  const fs::path addon = tmp_.Path() / "in" / "Circle.mcpack";
  fs::create_directories(addon.parent_path());
  GetParam().pack(folder, addon);
  ImportResult r = Run({addon})[0];
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_THAT(r.warnings, IsEmpty());
  // The world is listed as "Circle Island", the text of levelname.txt, and not by its folder name,
  // Island.
  EXPECT_THAT(Installed(), ElementsAre("Circle Logic 1.0.0", "Circle Looks 1.0.0", "Circle Island "));
  EXPECT_FALSE(fs::exists(game_ / "resource_packs/Circle Looks/Screenshots"));
}

// The suffix generator makes test names end in the tool, such as /memory, instead of an index that
// would shift with the tools installed.
INSTANTIATE_TEST_SUITE_P(Tools, ImportSetTest, ::testing::ValuesIn(Tools()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
