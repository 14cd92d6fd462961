/*
 * The ImportCommandTest cases call RunImportCommand in the test process, with string streams in
 * place of standard output and error, and read its return value as the exit status: 0 for success,
 * 1 when a file was not imported, 2 for wrong usage. Pack files are written to a temporary folder
 * and installed into a game folder next to them, which successive calls within a test share.
 * Results are expected on the first stream, failures and warnings on the second, each line
 * starting with the file's path. The last test instead checks the desktop entry and the MIME types
 * in the source tree against each other.
 */
#include "app/packcommands/ImportCommand.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "TestArchives.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// A final newline adds no empty line, so "a\nb\n" gives two lines; an empty line in the middle
// does count.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// GoogleTest makes a new fixture object for each test, so no test sees packs that another one
// installed.
class ImportCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.gameDir = tmp_.Path() / "com.mojang";
    fs::create_directories(settings_.gameDir);
  }
  // Writes an archive with nothing but a manifest and returns its path. `file` is the archive's
  // name, `name` the pack's own, which is also the name of the folder it is installed in.
  std::string Pack(const std::string& file, const std::string& name) {
    QfTest::ManifestFields f;
    f.name = name;
    fs::path p = tmp_.Path() / file;
    QfTest::WriteBytes(p, QfTest::MakeZip({{"manifest.json", QfTest::Manifest(f)}}));
    return p.string();
  }
  QfTest::TempDir tmp_;
  Engine::GamePluginSettings settings_;
};

TEST_F(ImportCommandTest, AllImportedIsZeroWithOneLinePerFile) {
  std::string a = Pack("a.mcpack", "Alpha"), b = Pack("b.mcpack", "Beta");
  std::ostringstream out, err;
  EXPECT_EQ(RunImportCommand({a, b}, settings_, out, err), 0);
  EXPECT_THAT(Lines(out.str()),
              ElementsAre(a + ": Installed \"Alpha\" 1.0.0 (resource pack) in resource_packs/Alpha",
                          b + ": Installed \"Beta\" 1.0.0 (resource pack) in resource_packs/Beta"));
}

TEST_F(ImportCommandTest, AFailureMakesItNonZeroAndGoesToStandardError) {
  std::string a = Pack("a.mcpack", "Alpha");
  std::string bad = (tmp_.Path() / "bad.mcpack").string();
  // A readable archive that lacks only its manifest, so the failure concerns the add-on and not
  // the zip format.
  QfTest::WriteBytes(bad, QfTest::MakeZip({{"readme.txt", "x"}}));
  std::ostringstream out, err;
  // The bad file stands in the middle to show that the files after it are still handled.
  EXPECT_EQ(RunImportCommand({a, bad, a}, settings_, out, err), 1);
  auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 2u) << out.str();
  EXPECT_THAT(lines[0], StartsWith(a + ": Installed"));
  // The files of one command are one set: the same pack twice goes in once.
  EXPECT_EQ(lines[1], a + ": \"Alpha\" 1.0.0 comes with \"a.mcpack\"");
  EXPECT_THAT(Lines(err.str()),
              ElementsAre(bad + ": not imported: The file is not a valid add-on: manifest.json is missing"));
}

TEST_F(ImportCommandTest, AlreadyInstalledIsSuccess) {
  std::string a = Pack("a.mcpack", "Alpha");
  std::ostringstream out, err;
  EXPECT_EQ(RunImportCommand({a}, settings_, out, err), 0);
  EXPECT_EQ(RunImportCommand({a}, settings_, out, err), 0);
  // Both runs write to the same stream, so the last line is the second run's.
  EXPECT_THAT(Lines(out.str()).back(), StartsWith(a + ": already installed, nothing changed"));
  EXPECT_EQ(err.str(), "");
}

TEST_F(ImportCommandTest, HalvesThatNeedEachOtherInOneCommandAndAnOlderHalfAreSuccess) {
  // Both ids are needed before either manifest is written, because each half names the other as
  // its dependency.
  const std::string bp = QfTest::FreshUuid(), rp = QfTest::FreshUuid();
  auto half = [&](const std::string& file, const std::string& name, const std::string& uuid, const std::string& dep,
                  const std::string& version) {
    QfTest::ManifestFields f;
    f.name = name;
    f.uuid = uuid;
    f.dependencies = {dep};
    f.version = version;
    fs::path p = tmp_.Path() / file;
    QfTest::WriteBytes(p, QfTest::MakeZip({{"manifest.json", QfTest::Manifest(f)}}));
    return p.string();
  };
  const std::string logic = half("logic.mcpack", "Logic", bp, rp, "[1, 0, 0]"),
                    looks = half("looks.mcpack", "Looks", rp, bp, "[1, 0, 0]");
  // The dry run must come first, while the game folder is still empty; after the real import both
  // halves would already be installed.
  for (bool dryRun : {true, false}) {
    std::ostringstream out, err;
    ImportCommandOptions options;
    options.dryRun = dryRun;
    EXPECT_EQ(RunImportCommand({looks, logic}, settings_, out, err, options), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(Lines(out.str()).size(), 2u);
  }
  // Only the newer resource half is in the game: the add-on's behaviour half goes in, the newer
  // half stays, and that is said on standard error without failing.
  fs::remove_all(settings_.gameDir);
  fs::create_directories(settings_.gameDir);
  std::ostringstream out, err;
  // The half goes in alone with status 0, although the pack it depends on is not there.
  EXPECT_EQ(RunImportCommand({half("looks2.mcpack", "Looks", rp, bp, "[2, 0, 0]")}, settings_, out, err), 0);
  QfTest::ManifestFields b, r;
  b.name = "Logic", b.uuid = bp, b.moduleType = "data", b.dependencies = {rp};
  // The version is left at its default, reported below as 1.0.0, and so is older than the
  // installed 2.0.0.
  r.name = "Looks", r.uuid = rp, r.dependencies = {bp};
  const std::string addon = (tmp_.Path() / "both.mcaddon").string();
  QfTest::WriteBytes(addon, QfTest::MakeZip({{"BP/manifest.json", QfTest::Manifest(b)}, {"RP/manifest.json", QfTest::Manifest(r)}}));
  // New streams keep the lines of the import above out of the exact comparisons below.
  std::ostringstream out2, err2;
  EXPECT_EQ(RunImportCommand({addon}, settings_, out2, err2), 0);
  EXPECT_THAT(Lines(err2.str()), ElementsAre(addon + ": warning: A newer version (2.0.0) of \"Looks\" is installed and is "
                                                     "kept; this file's version 1.0.0 is left out"));
  EXPECT_THAT(Lines(out2.str()), ElementsAre(addon + ": Installed \"Logic\" 1.0.0 (behaviour pack) in behavior_packs/Logic; "
                                                     "Kept \"Looks\" 2.0.0 in place of 1.0.0"));
}

TEST_F(ImportCommandTest, NoFilesIsAUsageError) {
  std::ostringstream out, err;
  EXPECT_EQ(RunImportCommand({}, settings_, out, err), 2);
  EXPECT_THAT(err.str(), StartsWith("usage: quillfen import FILE"));
}

}  // namespace

namespace {

TEST(DesktopIntegration, TheImportEntryHandlesEveryAddonTypeAndEachTypeHasItsGlob) {
  const std::string entry = QfTest::ReadBytes(fs::path(QF_SOURCE_DIR) / "packaging/desktop/io.quillfen.installer.import.desktop");
  const std::string types = QfTest::ReadBytes(fs::path(QF_SOURCE_DIR) / "packaging/mime/quillfen-addons.xml");
  // The newlines on both sides make the whole line count. %F is the desktop entry's code for a
  // list of files, so several chosen files reach one command.
  EXPECT_THAT(entry, ::testing::HasSubstr("\nExec=quillfen import --notify %F\n"));
  for (const char* kind : {"mcpack", "mcaddon", "mcworld", "mctemplate"}) {
    // For "mcpack" this is application/x-mcpack, which must appear in the entry's MimeType list
    // and be declared in the MIME file together with the pattern *.mcpack.
    const std::string type = std::string("application/x-") + kind;
    EXPECT_THAT(entry, ::testing::ContainsRegex("MimeType=.*" + type + ";")) << kind;
    EXPECT_THAT(types, ::testing::HasSubstr("<mime-type type=\"" + type + "\">")) << kind;
    EXPECT_THAT(types, ::testing::HasSubstr("<glob pattern=\"*." + std::string(kind) + "\"/>")) << kind;
  }
}

}  // namespace
