#include "platform/gameplugin/PackRoots.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/gameplugin/ImportFailure.h"

namespace {

using Engine::FindPackRoots;
using Type = Engine::PackRootPart::Type;

// "P:folder", "W:folder", "T:folder" (a world holding a manifest), "A:archive"; or the refusal.
std::string Scan(const std::vector<std::string>& files) {
  try {
    std::string out;
    for (const auto& part : FindPackRoots(files).parts) {
      const char* tag = part.type == Type::Archive ? "A" : part.type == Type::Pack ? "P" : part.hasManifest ? "T" : "W";
      out += (out.empty() ? "" : " ") + std::string(tag) + ":" + part.path;
    }
    return out;
  } catch (const Engine::ImportFailure& f) {
    return std::string("refused: ") + f.what();
  }
}

TEST(PackRoots, FoundAtAnyDepthBesideWhatBelongsToNoRoot) {
  const std::string deep = "1/2/3/4/5/6/7/8/";
  struct Case {
    const char* label;
    std::vector<std::string> files;
    std::string expected;
  } cases[] = {
      {"at the top", {"manifest.json", "textures/a.png"}, "P:"},
      {"two folders down", {"outer/inner/manifest.json", "outer/inner/a.png"}, "P:outer/inner"},
      {"beside screenshots and instructions",
       {"Pack/manifest.json", "Pack/a.png", "Screenshots/1.png", "How to install/steps.txt", "readme.txt"},
       "P:Pack"},
      {"halves side by side in a wrapper", {"All/BP/manifest.json", "All/RP/manifest.json", "All/RP/x.png"},
       "P:All/BP P:All/RP"},
      {"a world beside clutter", {"My World/level.dat", "My World/db/CURRENT", "Screenshots/1.png"}, "W:My World"},
      {"a world's own packs are part of it",
       {"level.dat", "behavior_packs/bp/manifest.json", "resource_packs/rp/manifest.json", "db/CURRENT"}, "W:"},
      {"a template", {"manifest.json", "level.dat", "behavior_packs/bp/manifest.json"}, "T:"},
      {"packs and a world in one add-on", {"BP/manifest.json", "RP/manifest.json", "Trip/level.dat"},
       "P:BP P:RP W:Trip"},
      {"archives outside roots are to be opened, inside they are content",
       {"Logic.mcpack", "extras/Looks.MCPACK", "Pack/manifest.json", "Pack/more/inner.mcpack", "notes.txt"},
       "A:Logic.mcpack P:Pack A:extras/Looks.MCPACK"},
      {"as deep as the bound", {deep + "manifest.json"}, "P:" + deep.substr(0, deep.size() - 1)},
      {"deeper than the bound", {deep + "9/manifest.json"}, ""},
      {"hidden folders are no roots", {".backup/manifest.json", "Pack/manifest.json", ".old/x.mcpack"}, "P:Pack"},
      {"names that only end like markers", {"a/old_manifest.json", "b/level.dat.bak"}, ""},
      {"nothing at all", {"readme.txt"}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Scan(c.files), c.expected) << c.label;
}

TEST(PackRoots, ARootInsideAPackIsRefusedByName) {
  EXPECT_EQ(Scan({"manifest.json", "backup/manifest.json"}),
            "refused: The file holds a pack inside a pack (\"backup\" inside the top of the file), so it is not "
            "clear what is meant; nothing is imported");
  EXPECT_THAT(Scan({"Pack/manifest.json", "Pack/sub/deeper/level.dat"}),
              ::testing::HasSubstr("a world inside a pack (\"Pack/sub/deeper\" inside \"Pack\")"));
  // A name that sorts between a folder and its content is no part of it.
  EXPECT_EQ(Scan({"a/manifest.json", "a b/manifest.json", "a/b/x.png"}), "P:a P:a b");
}

}  // namespace
