#include "platform/gameplugin/PackImporter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <thread>
#include <tuple>

#include "TestArchives.h"
#include "platform/gameplugin/GameFolderLock.h"
#include "platform/gameplugin/InstalledPacks.h"

namespace {

namespace fs = std::filesystem;
using Engine::GamePluginSettings;
using Engine::ImportFile;
using Engine::ImportResult;
using Engine::PackKind;
using QfTest::Manifest;
using QfTest::ManifestFields;
using QfTest::MakeZip;
using QfTest::ZipItem;
using ::testing::HasSubstr;

const std::string kUuidA = "0b6f3c52-3f43-4f43-9a55-6f0e1c2d3e4f";
const std::string kUuidB = "1c7a4d63-4a54-4a54-8b66-7a1f2d3e4f50";
const std::string kAbsoluteTarget = "/tmp/qf-importer-absolute-" + QfTest::FreshUuid();

ManifestFields Fields(std::string name, std::string uuid = {}, std::string version = "[1, 0, 0]",
                      std::string type = "resources") {
  ManifestFields f;
  f.name = std::move(name);
  f.uuid = std::move(uuid);
  f.version = std::move(version);
  f.moduleType = std::move(type);
  return f;
}

std::vector<ZipItem> PackItems(const ManifestFields& f, const std::string& prefix = "") {
  return {{prefix + "manifest.json", Manifest(f)},
          {prefix + "pack_icon.png", "\x89PNG\r\n\x1a\n not really a picture"},
          {prefix + "texts/en_US.lang", "item.test.name=Test\n"}};
}

std::string PackZip(const ManifestFields& f, std::vector<ZipItem> extra = {}, const std::string& prefix = "") {
  std::vector<ZipItem> items = PackItems(f, prefix);
  items.insert(items.begin(), extra.begin(), extra.end());
  return MakeZip(items);
}

enum class Outcome { Installed, AlreadyInstalled, Refused };

struct Row {
  using Check = std::function<void(const fs::path& game, const ImportResult&)>;
  Row(std::string label_, std::string file, std::function<std::string()> archive_, Outcome outcome_,
      std::string message_, std::vector<std::string> placed_ = {})
      : label(std::move(label_)), fileName(std::move(file)), archive(std::move(archive_)), outcome(outcome_),
        message(std::move(message_)), placed(std::move(placed_)) {}
  Row&& Installed(std::string folder, std::string manifest) && {
    preinstalled.emplace_back(std::move(folder), std::move(manifest));
    return std::move(*this);
  }
  Row&& Save(std::string name) && { saveName = std::move(name); return std::move(*this); }
  Row&& Tune(std::function<void(GamePluginSettings&)> f) && { tune = std::move(f); return std::move(*this); }
  Row&& Then(Check f) && { check = std::move(f); return std::move(*this); }

  std::string label;
  std::string fileName;
  std::function<std::string()> archive;
  Outcome outcome;
  std::string message;                // a fragment the message must hold
  std::vector<std::string> placed;    // folders below com.mojang that must hold the result
  std::vector<std::pair<std::string, std::string>> preinstalled;  // folder, manifest.json text
  std::string saveName;
  std::function<void(GamePluginSettings&)> tune = [](GamePluginSettings&) {};
  Check check = [](const fs::path&, const ImportResult&) {};
};

std::ostream& operator<<(std::ostream& os, const Row& row) { return os << row.label; }

std::vector<Row> Rows() {
  std::vector<Row> rows;
  rows.push_back(Row("ResourcePack", "red.mcpack", [] { return PackZip(Fields("Red Blocks")); },
                     Outcome::Installed, "Installed \"Red Blocks\" 1.0.0 (resource pack) in resource_packs/Red Blocks",
                     {"resource_packs/Red Blocks"}));
  rows.push_back(Row("OneWrapperFolder", "wrapped.mcpack", [] { return PackZip(Fields("Wrapped"), {}, "Wrapped v1/"); },
                     Outcome::Installed, "Installed", {"resource_packs/Wrapped"})
                     .Then([](const fs::path& game, const ImportResult&) {
                       EXPECT_TRUE(fs::exists(game / "resource_packs/Wrapped/manifest.json"));
                     }));
  rows.push_back(Row("ZipSlipDotDot", "slip.mcpack", [] { return PackZip(Fields("Slip"), {{"../evil.txt", "owned"}}); },
                     Outcome::Refused, "The file is not safe to import: the entry \"../evil.txt\" would be written outside its folder"));
  rows.push_back(Row("ZipSlipInsideThenUp", "slip2.mcpack",
                     [] { return PackZip(Fields("Slip"), {{"a/../../evil.txt", "owned"}}); },
                     Outcome::Refused, "\"a/../../evil.txt\" would be written outside"));
  rows.push_back(Row("AbsolutePath", "abs.mcpack",
                     [] { return PackZip(Fields("Abs"), {{kAbsoluteTarget + "/evil.txt", "owned"}}); },
                     Outcome::Refused, "outside its folder")
                     .Then([](const fs::path&, const ImportResult&) { EXPECT_FALSE(fs::exists(kAbsoluteTarget)); }));
  rows.push_back(Row("DriveLetter", "drive.mcpack", [] { return PackZip(Fields("Drive"), {{"C:/evil.txt", "owned"}}); },
                     Outcome::Refused, "outside its folder"));
  rows.push_back(Row("BackslashDotDot", "backslash.mcpack",
                     [] { return PackZip(Fields("Back"), {{"..\\..\\evil.txt", "owned"}}); },
                     Outcome::Refused, "outside its folder"));
  rows.push_back(Row("BackslashSeparatorsAreFolders", "windows.mcpack",
                     [] { return PackZip(Fields("Windows Made"), {{"textures\\blocks\\stone.png", "png"}}); },
                     Outcome::Installed, "Installed", {"resource_packs/Windows Made"})
                     .Then([](const fs::path& game, const ImportResult&) {
                       EXPECT_EQ(QfTest::ReadBytes(game / "resource_packs/Windows Made/textures/blocks/stone.png"), "png");
                     }));
  rows.push_back(Row("SymlinkThenWriteThroughIt", "link.mcpack",
                     [] {
                       return PackZip(Fields("Link"), {{"escape", "", ZipItem::Type::Symlink, "/tmp"},
                                                       {"escape/evil.txt", "owned"}});
                     },
                     Outcome::Refused, "symbolic link (\"escape\")"));
  rows.push_back(Row("SymlinkToParent", "link2.mcpack",
                     [] { return PackZip(Fields("Link"), {{"up", "", ZipItem::Type::Symlink, ".."}}); },
                     Outcome::Refused, "symbolic link"));
  // Zip has no hard links: a writer asked for one stores an empty plain file, and that is all
  // that arrives.
  rows.push_back(Row("HardLinkArrivesAsPlainFile", "hard.mcpack",
                     [] { return PackZip(Fields("Hard"), {{"passwd", "", ZipItem::Type::Hardlink, "/etc/passwd"}}); },
                     Outcome::Installed, "Installed", {"resource_packs/Hard"})
                     .Then([](const fs::path& game, const ImportResult&) {
                       fs::path p = game / "resource_packs/Hard/passwd";
                       EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p)));
                       EXPECT_EQ(fs::file_size(p), 0u);
                       EXPECT_EQ(fs::hard_link_count(p), 1u);
                     }));
  // Info-Zip stores a named pipe's content with the pipe's mode: refused like a device.
  rows.push_back(Row("FifoEntry", "fifo.mcpack",
                     [] {
                       std::string zip = PackZip(Fields("Fifo"), {{"pipe", "x"}});
                       QfTest::SetUnixMode(zip, "pipe", 0010644);
                       return zip;
                     },
                     Outcome::Refused, "special file (\"pipe\")"));
  rows.push_back(Row("DeviceFile", "dev.mcpack",
                     [] {
                       std::string zip = PackZip(Fields("Dev"), {{"disk", "x"}});
                       QfTest::SetUnixMode(zip, "disk", 0060644);
                       return zip;
                     },
                     Outcome::Refused, "special file"));
  auto raw = [](std::vector<QfTest::RawEntry> extra, QfTest::RawZipOptions options = {}) {
    std::vector<QfTest::RawEntry> entries = {{"manifest.json", Manifest(Fields("Raw"))}};
    entries.insert(entries.end(), extra.begin(), extra.end());
    return QfTest::RawZip(entries, options);
  };
  rows.push_back(Row("NoEndRecord", "noend.mcpack", [raw] { return raw({{"a.json", "{}"}}, {false}); },
                     Outcome::Refused, "it is damaged (its end record is missing)"));
  // An end record that owns up to fewer entries than the directory holds would hide the rest.
  rows.push_back(Row("EndRecordCountsFewerEntries", "fewer.mcpack",
                     [raw] {
                       std::string zip = raw({{"a.json", "{}"}, {"b.json", "{}"}});
                       const std::size_t end = zip.size() - 22;
                       zip[end + 8] = zip[end + 10] = 2;
                       return zip;
                     },
                     Outcome::Refused, "its end record and its central directory disagree"));
  rows.push_back(Row("TwoEntriesShareData", "shared.mcpack",
                     [raw] {
                       QfTest::RawEntry twin{"b.json", "{}"};
                       twin.sameDataAs = 1;
                       return raw({{"a.json", "{}"}, twin});
                     },
                     Outcome::Refused, "the entries \"a.json\" and \"b.json\" share the same data"));
  rows.push_back(Row("LocalNameDiffers", "othername.mcpack",
                     [raw] {
                       QfTest::RawEntry e{"a.json", "{}"};
                       e.localName = "b.json";
                       return raw({e});
                     },
                     Outcome::Refused, "the entry \"a.json\" has another name in its local header"));
  rows.push_back(Row("LocalSizeDiffers", "othersize.mcpack",
                     [raw] {
                       QfTest::RawEntry e{"a.json", "{}"};
                       e.localSizeDelta = 1;
                       return raw({e, {"b.json", "{}"}});
                     },
                     Outcome::Refused, "the sizes of \"a.json\" differ between its two headers"));
  for (const auto& [label, name, shown] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"NewlineInName", "bad\nname.json", "bad\\x0Aname.json"},
           {"EscInName", "red\x1b[31m.json", "red\\x1B[31m.json"},
           {"BelInName", "ding\a.json", "ding\\x07.json"},
           {"DelInName", "rub\x7fout.json", "rub\\x7Fout.json"}}) {
    rows.push_back(Row(label, "control.mcpack", [raw, name = name] { return raw({{name, "{}"}}); }, Outcome::Refused,
                       "the name \"" + shown + "\" holds a control character")
                       .Then([](const fs::path&, const ImportResult& r) {
                         for (char c : r.message) EXPECT_GE(static_cast<unsigned char>(c), 0x20u) << r.message;
                       }));
  }
  rows.push_back(Row("FlaggedNameNotUtf8", "notutf8.mcpack",
                     [raw] {
                       QfTest::RawEntry e{"caf\xE9.json", "{}"};
                       e.utf8Flag = true;
                       return raw({e});
                     },
                     Outcome::Refused, "the name \"caf\\xE9.json\" is marked as UTF-8 but is not"));
  // Bytes shaped like UTF-8 that are not: an encoded surrogate, an overlong slash.
  for (const auto& [label, name, shown] : {std::tuple{"FlaggedNameWithSurrogate", "a\xED\xA0\x80.json", "a\\xED\\xA0\\x80.json"},
                                           std::tuple{"FlaggedNameOverlongSlash", "..\xC0\xAF" "x.json", "..\\xC0\\xAFx.json"}}) {
    rows.push_back(Row(label, "shaped.mcpack",
                       [raw, name = std::string(name)] {
                         QfTest::RawEntry e{name, "{}"};
                         e.utf8Flag = true;
                         return raw({e});
                       },
                       Outcome::Refused, std::string("the name \"") + shown + "\" is marked as UTF-8 but is not"));
  }
  rows.push_back(Row("TooManyEntries", "many.mcpack",
                     [] {
                       std::vector<ZipItem> extra;
                       for (int i = 0; i < 60; ++i) extra.push_back({"f" + std::to_string(i) + ".json", "{}"});
                       return PackZip(Fields("Many"), extra);
                     },
                     Outcome::Refused, "holds more than 50 files")
                     .Tune([](GamePluginSettings& s) { s.limits.maxEntries = 50; }));
  rows.push_back(Row("TooManyBytes", "big.mcpack",
                     [] { return PackZip(Fields("Big"), {{"big.bin", std::string(3 << 20, 'x')}}); },
                     Outcome::Refused, "unpacks to more than 1 MiB")
                     .Tune([](GamePluginSettings& s) {
                       s.limits.maxTotalBytes = 1 << 20;
                       s.limits.maxRatio = 1'000'000;
                     }));
  rows.push_back(Row("CompressionRatio", "bomb.mcpack",
                     [] { return PackZip(Fields("Bomb"), {{"zeros.bin", std::string(20 << 20, '\0')}}); },
                     Outcome::Refused, "far more data than its size (over 100 times")
                     .Tune([](GamePluginSettings& s) { s.limits.ratioFloorBytes = 1 << 20; }));
  // Flat colours compress far past 100:1; below the bomb floor only the total and the disk count.
  rows.push_back(Row("FlatTexturesAtAThousandToOne", "flat.mcpack",
                     [] { return PackZip(Fields("Flat"), {{"textures/sky.tga", std::string(66 << 20, '\x20')}}); },
                     Outcome::Installed, "Installed \"Flat\"", {"resource_packs/Flat"}));
  rows.push_back(Row("NoManifest", "empty.mcpack", [] { return MakeZip({{"readme.txt", "hello"}}); },
                     Outcome::Refused, "The file is not a valid add-on: manifest.json is missing"));
  rows.push_back(Row("ManifestTwoFoldersDeep", "deep.mcpack",
                     [] { return PackZip(Fields("Deep"), {}, "outer/inner/"); },
                     Outcome::Installed, "Installed \"Deep\"", {"resource_packs/Deep"})
                     .Then([](const fs::path& game, const ImportResult&) {
                       EXPECT_TRUE(fs::is_regular_file(game / "resource_packs/Deep/manifest.json"));
                     }));
  // Packs and worlds as download sites wrap them: beside screenshots and instructions, an
  // add-on's content saved as .mcpack, a world beside clutter, worlds inside add-ons.
  rows.push_back(Row("PackBesideScreenshotsAndInstructions", "shots.mcpack",
                     [] {
                       return PackZip(Fields("Framed"), {{"Screenshots/one.png", "png"}, {"How to install/steps.txt", "1."},
                                                         {"readme.txt", "hi"}},
                                      "Framed v2/");
                     },
                     Outcome::Installed, "Installed \"Framed\" 1.0.0", {"resource_packs/Framed"})
                     .Then([](const fs::path& game, const ImportResult& r) {
                       EXPECT_EQ(r.items.size(), 1u);
                       EXPECT_THAT(QfTest::TreeOf(game / "resource_packs/Framed"),
                                   ::testing::ElementsAre("manifest.json", "pack_icon.png", "texts", "texts/en_US.lang"));
                     }));
  rows.push_back(Row("AddonContentSavedAsMcpack", "both.mcpack",
                     [] {
                       return MakeZip({{"Both BP.mcpack", PackZip(Fields("Both BP", {}, "[1, 0, 0]", "data"))},
                                       {"Both RP.mcpack", PackZip(Fields("Both RP"))},
                                       {"Screenshots/a.png", "png"}});
                     },
                     Outcome::Installed, "Installed \"Both BP\"", {"behavior_packs/Both BP", "resource_packs/Both RP"}));
  rows.push_back(Row("WorldBesideClutter", "trip.mcworld",
                     [] {
                       return MakeZip({{"Summer Trip/level.dat", "LEVEL"}, {"Summer Trip/levelname.txt", "Summer Trip"},
                                       {"Screenshots/a.png", "png"}, {"How to install/steps.txt", "1."}});
                     },
                     Outcome::Installed, "Installed the world \"Summer Trip\"", {"minecraftWorlds/Summer Trip"}));
  rows.push_back(Row("AddonWithTwoPacksAndALooseWorld", "adventure.mcaddon",
                     [] {
                       std::vector<ZipItem> items = PackItems(Fields("Quest BP", {}, "[1, 0, 0]", "data"), "BP/");
                       for (ZipItem& i : PackItems(Fields("Quest RP"), "RP/")) items.push_back(i);
                       for (ZipItem i : std::vector<ZipItem>{{"Quest World/level.dat", "LEVEL"},
                                                             {"Quest World/levelname.txt", "Quest Island"},
                                                             {"Quest World/db/CURRENT", "x"}})
                         items.push_back(i);
                       return MakeZip(items);
                     },
                     Outcome::Installed, "Installed the world \"Quest Island\" in minecraftWorlds/Quest Island",
                     {"behavior_packs/Quest BP", "resource_packs/Quest RP", "minecraftWorlds/Quest Island"})
                     .Then([](const fs::path&, const ImportResult& r) { EXPECT_EQ(r.items.size(), 3u); }));
  rows.push_back(Row("PackInsideAPackIsAmbiguous", "nested.mcpack",
                     [] {
                       std::vector<ZipItem> items = PackItems(Fields("Outer"));
                       for (ZipItem& i : PackItems(Fields("Inner"), "backup/")) items.push_back(i);
                       return MakeZip(items);
                     },
                     Outcome::Refused, "a pack inside a pack (\"backup\" inside the top of the file)"));
  for (const char* file : {"multi.mcaddon", "multi.mcpack"})
    rows.push_back(Row(std::string("BadManifestAmongSeveralNamesItsFolderIn") + (std::string(file).ends_with("mcaddon") ? "Addon" : "Mcpack"), file,
                       [] {
                         std::vector<ZipItem> items = PackItems(Fields("Fine RP"), "Set/RP/");
                         items.push_back({"Set/BP/manifest.json", "{\n  \"format_version\": 2,\n  \"header\": {,\n}"});
                         return MakeZip(items);
                       },
                       Outcome::Refused, "manifest.json is not valid JSON (line 3) (in \"Set/BP\")"));
  rows.push_back(Row("BadManifestJson", "badjson.mcpack",
                     [] { return MakeZip({{"manifest.json", "{\n  \"format_version\": 2,\n  \"header\": {,\n}"}}); },
                     Outcome::Refused, "manifest.json is not valid JSON (line 3)"));
  rows.push_back(Row("ScriptModuleIsBehaviour", "script.mcpack",
                     [] { return PackZip(Fields("Scripted", {}, "[1, 0, 0]", "script"), {{"scripts/main.js", "//"}}); },
                     Outcome::Installed, "(behaviour pack) in behavior_packs/Scripted", {"behavior_packs/Scripted"}));
  rows.push_back(Row("SkinPack", "skins.mcpack", [] { return PackZip(Fields("Skins", {}, "[1, 0, 0]", "skin_pack")); },
                     Outcome::Installed, "(skin pack)", {"skin_packs/Skins"}));
  rows.push_back(Row("FormatThreeStringVersions", "three.mcpack",
                     [] {
                       ManifestFields f = Fields("Third", {}, "\"2.1.0\"", "data");
                       f.format = 3;
                       f.minEngine = "\"1.21.0\"";
                       return PackZip(f);
                     },
                     Outcome::Installed, "\"Third\" 2.1.0", {"behavior_packs/Third"}));
  rows.push_back(Row("NestedMcaddon", "outer.mcaddon",
                     [] {
                       std::string inner = MakeZip({{"p.mcpack", PackZip(Fields("Inner"))}});
                       return MakeZip({{"inner.mcaddon", inner}, {"x.mcpack", PackZip(Fields("X"))}});
                     },
                     Outcome::Refused, "another add-on (\"inner.mcaddon\")"));
  rows.push_back(Row("ZipHoldingOnlyAnArchiveSaysSo", "deep.mcaddon",
                     [] {
                       std::string inner = MakeZip({{"p.mcpack", PackZip(Fields("Inner"))}});
                       return MakeZip({{"inner.zip", inner}, {"x.mcpack", PackZip(Fields("X"))}});
                     },
                     Outcome::Refused, "holds only archives (\"p.mcpack\"), which are not opened at that depth"));
  rows.push_back(Row("PacksInsideAPackAreNotOpened", "outer.mcpack",
                     [] { return PackZip(Fields("Carrier"), {{"more/inner.mcpack", PackZip(Fields("Inner"))}}); },
                     Outcome::Installed, "Installed", {"resource_packs/Carrier"})
                     .Then([](const fs::path& game, const ImportResult& r) {
                       EXPECT_EQ(r.items.size(), 1u);
                       EXPECT_TRUE(fs::is_regular_file(game / "resource_packs/Carrier/more/inner.mcpack"));
                     }));
  rows.push_back(Row("AddonWithInnerPacksAndAFolder", "set.mcaddon",
                     [] {
                       std::vector<ZipItem> items = {
                           {"Behaviour.mcpack", PackZip(Fields("Set BP", kUuidA, "[1, 0, 0]", "data"))},
                           {"Pictures.zip", PackZip(Fields("Set RP", kUuidB))}};
                       for (ZipItem& i : PackItems(Fields("Set Skins", {}, "[1, 0, 0]", "skin_pack"), "SkinFolder/"))
                         items.push_back(i);
                       items.push_back({"readme.txt", "enjoy"});
                       return MakeZip(items);
                     },
                     Outcome::Installed, "Installed \"Set BP\"",
                     {"behavior_packs/Set BP", "resource_packs/Set RP", "skin_packs/Set Skins"}));
  rows.push_back(Row("AddonInWrapperFolder", "wrapped.mcaddon",
                     [] {
                       std::vector<ZipItem> items = PackItems(Fields("W BP", {}, "[1, 0, 0]", "data"), "All/BP/");
                       for (ZipItem& i : PackItems(Fields("W RP"), "All/RP/")) items.push_back(i);
                       return MakeZip(items);
                     },
                     Outcome::Installed, "Installed", {"behavior_packs/W BP", "resource_packs/W RP"}));
  rows.push_back(Row("AddonHoldingAMcpackOfTwoPacks", "bundle.mcaddon",
                     [] {
                       // The .mcpack imports on its own, so it does inside an add-on too.
                       std::vector<ZipItem> both = PackItems(Fields("Two BP", {}, "[1, 0, 0]", "data"), "BP/");
                       for (ZipItem& i : PackItems(Fields("Two RP"), "RP/")) both.push_back(i);
                       return MakeZip({{"Both.mcpack", MakeZip(both)}, {"Solo.mcpack", PackZip(Fields("Two Solo"))}});
                     },
                     Outcome::Installed, "Installed \"Two BP\" 1.0.0 (behaviour pack) in behavior_packs/Two BP",
                     {"behavior_packs/Two BP", "resource_packs/Two RP", "resource_packs/Two Solo"}));
  rows.push_back(Row("AddonWithoutPacks", "nothing.mcaddon", [] { return MakeZip({{"readme.txt", "no packs"}}); },
                     Outcome::Refused, "it holds no packs"));
  rows.push_back(Row("BrokenInnerPack", "broken.mcaddon",
                     [] { return MakeZip({{"Broken.mcpack", "not a zip at all"}, {"ok.mcpack", PackZip(Fields("Fine"))}}); },
                     Outcome::Refused, "not a zip archive, or it is damaged (in \"Broken.mcpack\")"));
  rows.push_back(Row("SamePackInstalled", "again.mcpack", [] { return PackZip(Fields("Again", kUuidA)); },
                     Outcome::AlreadyInstalled,
                     "This pack is already installed (\"Again\" 1.0.0 in resource_packs/Old Name)")
                     .Installed("resource_packs/Old Name", Manifest(Fields("Again", kUuidA))));
  rows.push_back(Row("HigherVersionReplaces", "newer.mcpack",
                     [] { return PackZip(Fields("Again", kUuidA, "[1, 1, 0]"), {{"new.txt", "new"}}); },
                     Outcome::Installed,
                     "Updated \"Again\" from 1.0.0 to 1.1.0 (resource pack) in resource_packs/Old Name",
                     {"resource_packs/Old Name"})
                     .Installed("resource_packs/Old Name", Manifest(Fields("Again", kUuidA)))
                     .Then([](const fs::path& game, const ImportResult&) {
                       auto packs = Engine::ListInstalledPacks(game, PackKind::Resource);
                       ASSERT_EQ(packs.size(), 1u);
                       EXPECT_EQ(packs[0].manifest.version.ToString(), "1.1.0");
                       EXPECT_TRUE(fs::exists(game / "resource_packs/Old Name/new.txt"));
                     }));
  rows.push_back(Row("LowerVersionRefused", "older.mcpack", [] { return PackZip(Fields("Again", kUuidA, "[0, 9, 0]")); },
                     Outcome::Refused, "A newer version (1.0.0) of \"Again\" is already installed")
                     .Installed("resource_packs/Again", Manifest(Fields("Again", kUuidA)))
                     .Then([](const fs::path& game, const ImportResult& result) {
                       auto packs = Engine::ListInstalledPacks(game, PackKind::Resource);
                       ASSERT_EQ(packs.size(), 1u);
                       EXPECT_EQ(packs[0].manifest.version.ToString(), "1.0.0");
                       // The add-on is in the game all the same, which the app reports as installed.
                       EXPECT_TRUE(result.newerInstalled);
                     }));
  // One pack of the add-on is newer in the game, the other is missing: the missing one goes in,
  // the newer one stays, and the outcome says so.
  rows.push_back(Row("LowerVersionBesideMissingPackInstallsTheRest", "older.mcaddon",
                     [] {
                       return MakeZip({{"Old.mcpack", PackZip(Fields("Again", kUuidA, "[0, 9, 0]"))},
                                       {"Other.mcpack", PackZip(Fields("Other"))}});
                     },
                     Outcome::Installed, "Kept \"Again\" 1.0.0 in place of 0.9.0; Installed \"Other\" 1.0.0",
                     {"resource_packs/Other"})
                     .Installed("resource_packs/Again", Manifest(Fields("Again", kUuidA)))
                     .Then([](const fs::path& game, const ImportResult& result) {
                       EXPECT_THAT(result.warnings, ::testing::ElementsAre(HasSubstr(
                                                        "A newer version (1.0.0) of \"Again\" is installed and is kept")));
                       auto packs = Engine::ListInstalledPacks(game, PackKind::Resource);
                       ASSERT_EQ(packs.size(), 2u);
                     }));
  rows.push_back(Row("SameNameOtherPack", "twin.mcpack", [] { return PackZip(Fields("Twin")); },
                     Outcome::Installed, "in resource_packs/Twin (2)", {"resource_packs/Twin (2)"})
                     .Installed("resource_packs/Twin", Manifest(Fields("Twin"))));
  auto needy = [] {
    ManifestFields f = Fields("Needy", {}, "[1, 0, 0]", "data");
    f.dependencies = {kUuidB};
    return PackZip(f);
  };
  // As the game does: the pack goes in, and the missing one is named.
  rows.push_back(Row("MissingDependency", "needy.mcpack", needy, Outcome::Installed, "Installed \"Needy\"",
                     {"behavior_packs/Needy"})
                     .Then([](const fs::path&, const ImportResult& result) {
                       EXPECT_THAT(result.warnings,
                                   ::testing::ElementsAre("\"Needy\" needs a pack (uuid " + kUuidB +
                                                          ", version 1.0.0), which is neither among the files imported "
                                                          "nor installed; the game will ask for it when a world turns "
                                                          "\"Needy\" on"));
                     }));
  rows.push_back(Row("DependencyAlreadyInstalled", "needy.mcpack", needy, Outcome::Installed, "Installed",
                     {"behavior_packs/Needy"})
                     .Installed("resource_packs/Dep", Manifest(Fields("Dep", kUuidB))));
  rows.push_back(Row("ScriptModulesNamedByUuid", "gametest.mcpack",
                     [] {
                       // As behaviour packs for the game's first script versions declare them.
                       ManifestFields f = Fields("Early Scripts", {}, "[1, 0, 0]", "data");
                       f.dependencies = {"b26a4d4c-afdf-4690-88f8-931846312678", "6f4b6893-1bb6-42fd-b458-7fa3d0c89616"};
                       return PackZip(f, {{"scripts/main.js", "//"}});
                     },
                     Outcome::Installed, "Installed \"Early Scripts\" 1.0.0 (behaviour pack)", {"behavior_packs/Early Scripts"}));
  rows.push_back(Row("GameTooOld", "future.mcpack",
                     [] {
                       ManifestFields f = Fields("Future");
                       f.minEngine = "[1, 30, 0]";
                       return PackZip(f);
                     },
                     Outcome::Refused, "\"Future\" needs game version 1.30.0 or newer, but the game is version 1.21.100")
                     .Tune([](GamePluginSettings& s) { s.gameVersion = Engine::PackVersion{1, 21, 100, {}}; }));
  rows.push_back(Row("SaveNameIsSanitised", "named.mcpack", [] { return PackZip(Fields("Header Name")); },
                     Outcome::Installed, "in resource_packs/_Evil_My Pack", {"resource_packs/_Evil_My Pack"})
                     .Save("../Evil/My \xC2\xA7" "aPack"));
  rows.push_back(Row("FormattingCodesAndLangKey", "codes.mcpack",
                     [] {
                       return MakeZip({{"manifest.json", Manifest(Fields("pack.name"))},
                                       {"texts/en_US.lang", "\xEF\xBB\xBFpack.name=\xC2\xA7" "aGreen \xC2\xA7lLeaves\t## comment\r\n"}});
                     },
                     Outcome::Installed, "Installed \"Green Leaves\"", {"resource_packs/Green Leaves"}));
  rows.push_back(Row("SameFileTwice", "dup.mcpack", [] { return PackZip(Fields("Dup"), {{"a.json", "1"}, {"a.json", "2"}}); },
                     Outcome::Refused, "holds \"a.json\" more than once"));
  rows.push_back(Row("PasswordProtected", "secret.mcpack",
                     [] { return MakeZip(PackItems(Fields("Secret")), {false, "hunter2"}); },
                     Outcome::Refused, "password-protected"));
  rows.push_back(Row("NotAZip", "junk.mcpack", [] { return std::string("this is plain text, not a zip file"); },
                     Outcome::Refused, "it is not a zip archive, or it is damaged"));
  rows.push_back(Row("UnknownFileType", "pack.zip", [] { return PackZip(Fields("Zip")); },
                     Outcome::Refused, "use a .mcpack, .mcaddon, .mcworld or .mctemplate file"));
  rows.push_back(Row("World", "trip.mcworld",
                     [] {
                       return MakeZip({{"level.dat", "LEVEL"}, {"levelname.txt", "Summer Trip\n"}, {"db/CURRENT", "x"}});
                     },
                     Outcome::Installed, "Installed the world \"Summer Trip\" in minecraftWorlds/Summer Trip",
                     {"minecraftWorlds/Summer Trip"}));
  rows.push_back(Row("WorldNameSavedByNotepad", "notepad.mcworld",
                     [] { return MakeZip({{"level.dat", "LEVEL"}, {"levelname.txt", "\xEF\xBB\xBFWinter Trip\r\nx"}}); },
                     Outcome::Installed, "Installed the world \"Winter Trip\" in minecraftWorlds/Winter Trip",
                     {"minecraftWorlds/Winter Trip"}));
  rows.push_back(Row("WorldWithoutLevel", "nolevel.mcworld", [] { return MakeZip({{"db/CURRENT", "x"}}); },
                     Outcome::Refused, "The file is not a valid world: level.dat is missing"));
  rows.push_back(Row("WorldTemplate", "island.mctemplate",
                     [] {
                       std::vector<ZipItem> items = PackItems(Fields("Island", {}, "[1, 0, 0]", "world_template"));
                       items.push_back({"level.dat", "LEVEL"});
                       return MakeZip(items);
                     },
                     Outcome::Installed, "(world template) in world_templates/Island", {"world_templates/Island"}));
  rows.push_back(Row("TemplateThatIsAResourcePack", "wrong.mctemplate", [] { return PackZip(Fields("Wrong")); },
                     Outcome::Refused, "not a valid world template: its manifest describes a resource pack"));
  return rows;
}

class ImportTable : public ::testing::TestWithParam<Row> {};

TEST_P(ImportTable, OutcomeMessageAndNothingOutsideTheDestination) {
  const Row& row = GetParam();
  QfTest::TempDir tmp;
  const fs::path game = tmp.Path() / "com.mojang";
  fs::create_directories(game);
  for (const auto& [folder, manifest] : row.preinstalled) QfTest::WriteBytes(game / folder / "manifest.json", manifest);
  const fs::path input = tmp.Path() / "in" / row.fileName;
  QfTest::WriteBytes(input, row.archive());
  GamePluginSettings settings;
  settings.gameDir = game;
  row.tune(settings);

  ImportResult result = ImportFile(input, row.saveName, settings);

  EXPECT_EQ(result.ok, row.outcome == Outcome::Installed) << result.message;
  EXPECT_EQ(result.alreadyInstalled, row.outcome == Outcome::AlreadyInstalled) << result.message;
  EXPECT_THAT(result.message, HasSubstr(row.message));
  for (const std::string& folder : row.placed) EXPECT_TRUE(fs::is_directory(game / folder)) << folder;
  row.check(game, result);

  // Whatever the outcome, nothing may exist beyond the input, the kind folders and the packs the
  // row expects (temporaries and the lock included: they must be gone).
  std::vector<std::string> allowed = {"in", "com.mojang"};
  for (const char* kind : {"resource_packs", "behavior_packs", "skin_packs", "world_templates", "minecraftWorlds"})
    allowed.push_back(std::string("com.mojang/") + kind);
  std::vector<std::string> prefixes = {"in"};
  for (const std::string& folder : row.placed) prefixes.push_back("com.mojang/" + folder);
  for (const auto& pre : row.preinstalled) prefixes.push_back("com.mojang/" + pre.first);
  for (const std::string& path : QfTest::TreeOf(tmp.Path())) {
    bool ok = std::find(allowed.begin(), allowed.end(), path) != allowed.end();
    for (const std::string& prefix : prefixes) ok = ok || path == prefix || path.rfind(prefix + "/", 0) == 0;
    EXPECT_TRUE(ok) << "unexpected " << path;
  }
}

INSTANTIATE_TEST_SUITE_P(CraftedArchives, ImportTable, ::testing::ValuesIn(Rows()),
                         [](const auto& param) { return param.param.label; });

class ImporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = tmp_.Path() / "com.mojang";
    fs::create_directories(game_);
    settings_.gameDir = game_;
  }
  fs::path Input(const std::string& name, const std::string& bytes) {
    fs::path p = tmp_.Path() / "in" / name;
    QfTest::WriteBytes(p, bytes);
    return p;
  }
  QfTest::TempDir tmp_;
  fs::path game_;
  GamePluginSettings settings_;
};

TEST_F(ImporterTest, MissingGameFolderIsReportedAndNotCreated) {
  settings_.gameDir = tmp_.Path() / "nowhere" / "com.mojang";
  ImportResult r = ImportFile(Input("a.mcpack", PackZip(Fields("A"))), "", settings_);
  EXPECT_FALSE(r.ok);
  EXPECT_THAT(r.message, HasSubstr("The game's data folder was not found"));
  EXPECT_FALSE(fs::exists(tmp_.Path() / "nowhere"));
}

TEST_F(ImporterTest, MissingInputFile) {
  ImportResult r = ImportFile(tmp_.Path() / "gone.mcpack", "", settings_);
  EXPECT_FALSE(r.ok);
  EXPECT_THAT(r.message, HasSubstr("The file was not found"));
}

TEST_F(ImporterTest, FailureInsideAnAddonInstallsNoneOfItsPacks) {
  std::string addon = MakeZip({{"a.mcpack", PackZip(Fields("Fine A"))},
                               {"b.mcpack", MakeZip({{"manifest.json", "{\"format_version\": 2"}})}});
  ImportResult r = ImportFile(Input("x.mcaddon", addon), "", settings_);
  EXPECT_FALSE(r.ok);
  EXPECT_THAT(r.message, HasSubstr("manifest.json is not valid JSON (line 1) (in \"b.mcpack\")"));
  EXPECT_TRUE(Engine::ListInstalledPacks(game_, PackKind::Resource).empty());
}

TEST_F(ImporterTest, DependencyInTheSameAddonResolvesAndPartlyInstalledAddonAddsTheRest) {
  ManifestFields bp = Fields("Pair BP", kUuidA, "[1, 0, 0]", "data");
  bp.dependencies = {kUuidB};
  std::string addon = MakeZip({{"bp.mcpack", PackZip(bp)}, {"rp.mcpack", PackZip(Fields("Pair RP", kUuidB))}});
  QfTest::WriteBytes(game_ / "resource_packs/Pair RP/manifest.json", Manifest(Fields("Pair RP", kUuidB)));

  ImportResult r = ImportFile(Input("pair.mcaddon", addon), "", settings_);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_THAT(r.message, HasSubstr("Installed \"Pair BP\" 1.0.0"));
  EXPECT_THAT(r.message, HasSubstr("\"Pair RP\" 1.0.0 was already installed"));
  EXPECT_EQ(Engine::ListInstalledPacks(game_, PackKind::Resource).size(), 1u);
  EXPECT_EQ(Engine::ListInstalledPacks(game_, PackKind::Behavior).size(), 1u);

  ImportResult again = ImportFile(Input("pair.mcaddon", addon), "", settings_);
  EXPECT_FALSE(again.ok);
  EXPECT_TRUE(again.alreadyInstalled);
  EXPECT_THAT(again.message, HasSubstr("These packs are already installed: \"Pair BP\" 1.0.0, \"Pair RP\" 1.0.0"));
}

TEST_F(ImporterTest, LeftoversOfInterruptedImportsAreIgnoredAndRemoved) {
  QfTest::WriteBytes(game_ / ".quillfen-import-abc123/u0/manifest.json", Manifest(Fields("Half")));
  QfTest::WriteBytes(game_ / "resource_packs/.quillfen-old-xyz/pack/manifest.json", Manifest(Fields("Old")));
  QfTest::WriteBytes(game_ / "resource_packs/.hidden/manifest.json", Manifest(Fields("Hidden")));
  EXPECT_TRUE(Engine::ListInstalledPacks(game_, PackKind::Resource).empty());

  ImportResult r = ImportFile(Input("a.mcpack", PackZip(Fields("A"))), "", settings_);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_FALSE(fs::exists(game_ / ".quillfen-import-abc123"));
  EXPECT_FALSE(fs::exists(game_ / "resource_packs/.quillfen-old-xyz"));
  EXPECT_TRUE(fs::exists(game_ / "resource_packs/.hidden")) << "only the importer's own leftovers go";
}

TEST_F(ImporterTest, ConcurrentImportsOfOnePackInstallItOnce) {
  fs::path input = Input("same.mcpack", PackZip(Fields("Same", kUuidA)));
  ImportResult a, b;
  std::thread t1([&] { a = ImportFile(input, "", settings_); });
  std::thread t2([&] { b = ImportFile(input, "", settings_); });
  t1.join();
  t2.join();
  EXPECT_NE(a.ok, b.ok) << a.message << " / " << b.message;
  EXPECT_TRUE(a.alreadyInstalled || b.alreadyInstalled);
  EXPECT_EQ(Engine::ListInstalledPacks(game_, PackKind::Resource).size(), 1u);
}

TEST_F(ImporterTest, OnlyRegularFilesAreOpenedAsPacks) {
  const fs::path fifo = tmp_.Path() / "pipe.mcpack";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path device = tmp_.Path() / "zero.mcpack";
  fs::create_symlink("/dev/zero", device);
  for (const auto& [input, what] : {std::pair{fifo, "a named pipe"}, std::pair{device, "a device"}}) {
    ImportResult r = ImportFile(input, "", settings_);  // must not block
    EXPECT_FALSE(r.ok);
    EXPECT_THAT(r.message, HasSubstr(std::string("This is not a file that can be imported (") + input.string() +
                                     " is " + what));
  }
  EXPECT_TRUE(fs::is_empty(game_));
}

TEST_F(ImporterTest, AFolderGoesThroughTheSameChecksAsAnArchive) {
  struct Case {
    const char* label;
    std::function<void(const fs::path& pack)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"symlink", [](const fs::path& p) { fs::create_symlink("/etc", p / "escape"); }, "symbolic link (\"escape\")"},
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo((p / "textures/pipe").c_str(), 0600), 0); },
       "special file (\"textures/pipe\")"},
      {"control character", [](const fs::path& p) { QfTest::WriteBytes(p / "bad\x1bname", "x"); },
       "the name \"bad\\x1Bname\" holds a control character"},
  };
  for (const Case& c : cases) {
    const fs::path pack = tmp_.Path() / c.label;
    for (const ZipItem& item : PackItems(Fields("Folder Pack"))) QfTest::WriteBytes(pack / item.name, item.data);
    fs::create_directories(pack / "textures");
    c.spoil(pack);
    ImportResult r = Engine::Import(pack, settings_);
    EXPECT_FALSE(r.ok) << c.label;
    EXPECT_THAT(r.message, HasSubstr(c.message)) << c.label;
    EXPECT_TRUE(fs::is_empty(game_)) << c.label;
  }
  for (const fs::path& overlapping : {game_, tmp_.Path()}) {
    ImportResult r = Engine::Import(overlapping, settings_);
    EXPECT_THAT(r.message, HasSubstr("is inside the game's data folder or holds it")) << overlapping;
  }
}

TEST_F(ImporterTest, AnUnpackedWorldFolderIsImportedAsAWorld) {
  const fs::path world = tmp_.Path() / "My World";
  QfTest::WriteBytes(world / "level.dat", "LEVEL");
  QfTest::WriteBytes(world / "levelname.txt", "Lake House\n");
  QfTest::WriteBytes(world / "db/000003.log", "chunks");
  QfTest::WriteBytes(world / "behavior_packs/own/manifest.json", Manifest(Fields("Own", {}, "[1, 0, 0]", "data")));
  ImportResult r = Engine::Import(world.string() + "/", settings_);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.message, "Installed the world \"Lake House\" in minecraftWorlds/Lake House");
  // The world's own packs travel with it.
  EXPECT_EQ(QfTest::ReadBytes(game_ / "minecraftWorlds/Lake House/db/000003.log"), "chunks");
  EXPECT_TRUE(fs::exists(game_ / "minecraftWorlds/Lake House/behavior_packs/own/manifest.json"));
  EXPECT_TRUE(Engine::ListInstalledPacks(game_, PackKind::Behavior).empty());
}

TEST_F(ImporterTest, AFolderIsNamedAfterItselfHoweverItsPathIsSpelt) {
  // A pack without a name of its own takes the folder's; shells complete a folder with a slash.
  const fs::path pack = tmp_.Path() / "Cool Folder";
  for (const ZipItem& item : PackItems(Fields(""))) QfTest::WriteBytes(pack / item.name, item.data);
  for (const std::string spelt : {"Cool Folder/", "Cool Folder//", "Cool Folder/.", "Cool Folder/./"}) {
    fs::remove_all(game_ / "resource_packs");
    ImportResult r = Engine::Import(tmp_.Path().string() + "/" + spelt, settings_);
    EXPECT_TRUE(r.ok) << spelt << ": " << r.message;
    EXPECT_THAT(r.message, HasSubstr("Installed \"Cool Folder\" 1.0.0 (resource pack) in resource_packs/Cool Folder"))
        << spelt;
  }
}

TEST_F(ImporterTest, DryRunSaysWhatTheImportWouldAndWritesNothing) {
  ManifestFields bp = Fields("Dry BP", kUuidA, "[1, 0, 0]", "data");
  std::string addon = MakeZip({{"bp.mcpack", PackZip(bp)}, {"rp.mcpack", PackZip(Fields("Dry RP", kUuidB))}});
  QfTest::WriteBytes(game_ / "resource_packs/Dry RP/manifest.json", Manifest(Fields("Dry RP", kUuidB, "[0, 9, 0]")));
  const fs::path input = Input("dry.mcaddon", addon);
  const auto before = QfTest::TreeOf(game_);
  Engine::ImportOptions options;
  options.dryRun = true;

  ImportResult dry = Engine::Import(input, settings_, options);
  ASSERT_TRUE(dry.ok) << dry.message;
  EXPECT_TRUE(dry.dryRun);
  EXPECT_EQ(QfTest::TreeOf(game_), before);
  EXPECT_THAT(dry.message, HasSubstr("Would install \"Dry BP\" 1.0.0 (behaviour pack) in behavior_packs/Dry BP"));
  EXPECT_THAT(dry.message, HasSubstr("Would update \"Dry RP\" from 0.9.0 to 1.0.0"));

  ImportResult real = Engine::Import(input, settings_);
  ASSERT_TRUE(real.ok) << real.message;
  ASSERT_EQ(real.items.size(), dry.items.size());
  for (std::size_t i = 0; i < real.items.size(); ++i) {
    EXPECT_EQ(real.items[i].path, dry.items[i].path);
    EXPECT_EQ(real.items[i].uuid, dry.items[i].uuid);
    EXPECT_EQ(real.items[i].kind, dry.items[i].kind);
  }
  EXPECT_EQ(dry.items[0].uuid, kUuidA);
  EXPECT_EQ(dry.items[0].kind, PackKind::Behavior);

  ImportResult again = Engine::Import(input, settings_, options);
  EXPECT_TRUE(again.alreadyInstalled) << again.message;
}

// Enough files that the import runs on several threads: each limit holds exactly at its bound.
TEST_F(ImporterTest, LimitsAreExactWhenEntriesAreWrittenInParallel) {
  std::vector<ZipItem> items = PackItems(Fields("Wide"));
  for (int i = 0; i < 200; ++i) items.push_back({"data/f" + std::to_string(i) + ".bin", std::string(40'000 + i, 'a' + i % 26)});
  const std::string zip = MakeZip(items);
  std::uint64_t bytes = 0;
  for (const ZipItem& item : items) bytes += item.data.size();
  const fs::path input = Input("wide.mcpack", zip);

  struct Case {
    const char* label;
    std::function<void(Engine::ImportLimits&, std::uint64_t extra)> limit;
    const char* message;
  };
  const Case cases[] = {
      {"entries", [&](Engine::ImportLimits& l, std::uint64_t less) { l.maxEntries = items.size() - less; }, "holds more than"},
      {"bytes", [&](Engine::ImportLimits& l, std::uint64_t less) { l.maxTotalBytes = bytes - less; l.maxRatio = 1'000'000; },
       "unpacks to more than"},
      {"ratio", [&](Engine::ImportLimits& l, std::uint64_t less) { l.maxRatio = 1; l.ratioFloorBytes = bytes - less; },
       "far more data than its size"},
  };
  for (const Case& c : cases) {
    for (std::uint64_t less : {0u, 1u}) {
      fs::remove_all(game_);
      fs::create_directories(game_);
      GamePluginSettings settings = settings_;
      c.limit(settings.limits, less);
      ImportResult r = ImportFile(input, "", settings);
      EXPECT_EQ(r.ok, less == 0) << c.label << " limit " << (less ? "one below" : "at") << " the size: " << r.message;
      if (less) {
        EXPECT_THAT(r.message, HasSubstr(c.message)) << c.label;
      }
    }
  }
}

// More folders than the writers keep open: the rest are reached by path below the staging folder.
TEST_F(ImporterTest, KindFoldersLinkedToAnotherFileSystemAreFilledThere) {
  // Players keep their worlds, or packs, on a larger disk and link the folder into the game's.
  std::string other = "/dev/shm/qf-importer-XXXXXX";
  if (!fs::is_directory("/dev/shm") || !::mkdtemp(other.data())) GTEST_SKIP() << "no /dev/shm here";
  struct Remove {
    fs::path path;
    ~Remove() { std::error_code ec; fs::remove_all(path, ec); }
  } remove{other};
  const fs::path far = other;
  struct stat farStat {}, gameStat {};
  ASSERT_EQ(::stat(far.c_str(), &farStat), 0);
  ASSERT_EQ(::stat(game_.c_str(), &gameStat), 0);
  if (farStat.st_dev == gameStat.st_dev) GTEST_SKIP() << "/dev/shm is on the temporary folder's file system";
  for (const char* kind : {"minecraftWorlds", "resource_packs"}) {
    fs::create_directories(far / kind);
    fs::create_directory_symlink(far / kind, game_ / kind);
  }
  QfTest::WriteBytes(far / "resource_packs/Far RP/manifest.json", Manifest(Fields("Far RP", kUuidB)));

  ManifestFields bp = Fields("Near BP", kUuidA, "[1, 0, 0]", "data");
  bp.dependencies = {kUuidB};
  std::string addon = MakeZip({{"bp.mcpack", PackZip(bp)},
                               {"rp.mcpack", PackZip(Fields("Far RP", kUuidB, "[1, 1, 0]"), {{"new.txt", "new"}})},
                               {"trip.mcworld", MakeZip({{"level.dat", "LEVEL"}, {"levelname.txt", "Far Trip"}})}});
  ImportResult r = ImportFile(Input("far.mcaddon", addon), "", settings_);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_THAT(r.message, HasSubstr("Updated \"Far RP\" from 1.0.0 to 1.1.0 (resource pack) in resource_packs/Far RP"));
  EXPECT_THAT(r.message, HasSubstr("Installed the world \"Far Trip\" in minecraftWorlds/Far Trip"));
  EXPECT_EQ(QfTest::ReadBytes(far / "resource_packs/Far RP/new.txt"), "new");
  EXPECT_EQ(QfTest::ReadBytes(far / "minecraftWorlds/Far Trip/level.dat"), "LEVEL");
  EXPECT_TRUE(fs::exists(game_ / "behavior_packs/Near BP/manifest.json"));
  auto installed = Engine::ListInstalledPacks(game_, PackKind::Resource);
  ASSERT_EQ(installed.size(), 1u);
  EXPECT_EQ(installed[0].manifest.version.ToString(), "1.1.0");
  for (const fs::path& root : {far, game_})
    for (const std::string& path : QfTest::TreeOf(root))
      EXPECT_EQ(path.find(".quillfen"), std::string::npos) << "left behind: " << (root / path);
}

// A folder of the same disk bind-mounted as a kind folder has the same device number, yet
// refuses renames into it from outside the mount.
TEST_F(ImporterTest, KindFoldersBindMountedFromTheSameDiskAreFilledThere) {
  const fs::path source = game_.parent_path() / "kept elsewhere";
  fs::create_directories(source);
  fs::create_directories(game_ / "resource_packs");
  QfTest::WriteBytes(source / "Bound RP/manifest.json", Manifest(Fields("Bound RP", kUuidB)));
  ManifestFields bp = Fields("Near BP", kUuidA, "[1, 0, 0]", "data");
  bp.dependencies = {kUuidB};
  const fs::path input = Input("bound.mcaddon", MakeZip({{"bp.mcpack", PackZip(bp)},
                                                          {"rp.mcpack", PackZip(Fields("Bound RP", kUuidB, "[1, 1, 0]"))},
                                                          {"new.mcpack", PackZip(Fields("Fresh RP"))}}));
  // The mount lives in a mount namespace of the child's own, and goes with it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(source.c_str(), (game_ / "resource_packs").c_str(), nullptr, MS_BIND, nullptr) != 0)
      ::_exit(77);
    ImportResult r = ImportFile(input, "", settings_);
    if (!r.ok) {
      std::fprintf(stderr, "%s\n", r.message.c_str());
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no bind mount can be made here";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::exists(source / "Fresh RP/manifest.json"));
  EXPECT_THAT(QfTest::ReadBytes(source / "Bound RP/manifest.json"), HasSubstr("[1, 1, 0]"));
  EXPECT_TRUE(fs::exists(game_ / "behavior_packs/Near BP/manifest.json"));
  for (const std::string& path : QfTest::TreeOf(source))
    EXPECT_EQ(path.find(".quillfen"), std::string::npos) << "left behind: " << (source / path);
}

TEST_F(ImporterTest, AFailedAddonTakesBackItsUpdateAlsoWhereNamesCannotBeExchanged) {
  // The update's rename comes first; the next one fails, since behavior_packs is a file.
  std::string addon = MakeZip({{"a.mcpack", PackZip(Fields("Kept RP", kUuidB, "[1, 1, 0]"), {{"new.txt", "new"}})},
                               {"b.mcpack", PackZip(Fields("New BP", kUuidA, "[1, 0, 0]", "data"))}});
  const fs::path input = Input("update.mcaddon", addon);
  for (bool exchange : {true, false}) {
    SCOPED_TRACE(exchange ? "with exchange" : "without rename flags");
    fs::remove_all(game_);
    QfTest::WriteBytes(game_ / "resource_packs/Kept RP/manifest.json", Manifest(Fields("Kept RP", kUuidB)));
    QfTest::WriteBytes(game_ / "resource_packs/Kept RP/old.txt", "old");
    QfTest::WriteBytes(game_ / "behavior_packs", "not a folder");
    const auto before = QfTest::DigestsOf(game_);
    QfTest::renameFlagsUnsupported = !exchange;
    ImportResult r = ImportFile(input, "", settings_);
    QfTest::renameFlagsUnsupported = false;
    EXPECT_FALSE(r.ok);
    EXPECT_THAT(r.message, HasSubstr("could not be written to the game's folder (behavior_packs)"));
    EXPECT_EQ(QfTest::DigestsOf(game_), before) << "the old pack is back, and nothing else is there";
    EXPECT_THAT(QfTest::TreeOf(game_), ::testing::Each(::testing::Not(HasSubstr(".quillfen"))));
  }
}

TEST_F(ImporterTest, ManyFoldersLandIntact) {
  std::vector<ZipItem> items = PackItems(Fields("Folders"));
  for (int i = 0; i < 600; ++i)
    items.push_back({"f" + std::to_string(i % 300) + "/sub/" + std::to_string(i), std::to_string(i * 7919)});
  ImportResult r = ImportFile(Input("folders.mcpack", MakeZip(items)), "", settings_);
  ASSERT_TRUE(r.ok) << r.message;
  std::vector<std::pair<std::string, std::uint32_t>> expected;
  for (const ZipItem& item : items) expected.emplace_back(item.name, QfTest::Digest(item.data));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(QfTest::DigestsOf(game_ / "resource_packs/Folders"), expected);
}

TEST_F(ImporterTest, ProgressCountsUpToWhatTheArchiveAnnounces) {
  std::vector<ZipItem> items = PackItems(Fields("P"));
  for (int i = 0; i < 40; ++i) items.push_back({"d/" + std::to_string(i), std::string(100'000, 'p')});
  std::vector<Engine::ImportProgress> seen;
  Engine::ImportOptions options;
  options.progress = [&](const Engine::ImportProgress& p) { seen.push_back(p); };
  ImportResult r = Engine::Import(Input("p.mcpack", MakeZip(items)), settings_, options);
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_FALSE(seen.empty());
  std::uint64_t total = 0;
  for (const ZipItem& item : items) total += item.data.size();
  EXPECT_EQ(seen.back().bytesDone, total);
  EXPECT_EQ(seen.back().bytesTotal, total);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1].bytesDone, seen[i].bytesDone);
}

TEST_F(ImporterTest, AnImportWaitsForTheGameFolderAndSaysSoOnce) {
  fs::path input = Input("wait.mcpack", PackZip(Fields("Wait", kUuidA)));
  std::optional<Engine::GameFolderLock> held(std::in_place, game_);  // a removal running elsewhere
  ASSERT_EQ(held->Error(), 0);
  Engine::ImportOptions options;
  int waited = 0;
  options.waiting = [&] {
    ++waited;
    EXPECT_TRUE(Engine::ListInstalledPacks(game_, PackKind::Resource).empty()) << "nothing lands before the lock";
    held.reset();
  };
  ImportResult r = Engine::Import(input, settings_, options);
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(waited, 1);

  options.waiting = [&] { ++waited; };
  ImportResult again = Engine::Import(input, settings_, options);
  EXPECT_TRUE(again.alreadyInstalled) << again.message;
  EXPECT_EQ(waited, 1) << "a free folder is taken without waiting";
}

TEST_F(ImporterTest, ImportsInTwoProcessesTakeTurns) {
  std::vector<ZipItem> items = PackItems(Fields("Turns", kUuidA));
  for (int i = 0; i < 50; ++i) items.push_back({"t/" + std::to_string(i), std::string(20'000, 't')});
  fs::path input = Input("turns.mcpack", MakeZip(items));
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ImportResult r = ImportFile(input, "", settings_);
    ::_exit(r.ok ? 0 : r.alreadyInstalled ? 1 : 2);
  }
  ImportResult mine = ImportFile(input, "", settings_);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  const int theirs = WEXITSTATUS(status);
  EXPECT_NE(theirs, 2);
  EXPECT_NE(mine.ok, theirs == 0) << mine.message;
  EXPECT_EQ(Engine::ListInstalledPacks(game_, PackKind::Resource).size(), 1u);
}

TEST_F(ImporterTest, BytesAreCountedAsWrittenNotAsClaimed) {
  std::vector<std::uint64_t> seen;
  std::string data(300'000, 'q');
  ImportResult r = ImportFile(Input("p.mcpack", PackZip(Fields("P"), {{"data.bin", data}})), "", settings_,
                              [&](std::uint64_t bytes) { seen.push_back(bytes); });
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  std::uint64_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(game_ / "resource_packs"))
    if (e.is_regular_file()) total += e.file_size();
  EXPECT_EQ(seen.back(), total);
}

}  // namespace
