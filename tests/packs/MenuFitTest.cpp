// The main menu with its My packs button fits a 360 x 640 screen in each language: every button
// on the screen, none over another, and every label's text within its button.
#include <gtest/gtest.h>

#include <sstream>

#include "PackTestSupport.h"
#include "app/AppRuntime.h"
#include "app/Frontend.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"
#include "platform/render/TextLayout.h"

namespace {

using namespace QfPacks;

// Each language gets a new AppRuntime with empty data and game folders, which is why the script
// can accept the consent screen afresh every time before it expects the menu.
TEST(MenuFitTest, EveryButtonAndLabelFitsASmallPhoneInEachLanguage) {
  const char* buttons[] = {"modsBtn", "myPacksBtn", "helpBtn", "privacyBtn", "soundBtn", "languageBtn"};
  for (const char* language : {"English", "Russian", "Indonesian"}) {
    SCOPED_TRACE(language);
    fs::path root = TempFolder(std::string("fit-") + language);
    fs::create_directories(root / "game");
    CommandLine options = ParseCommandLine({"--headless", "--script", "-", "--ads", "nofill", "--screen", "360x640",
                                            "--dpi", "140", "--system-language", language, "--data-dir",
                                            (root / "data").string(), "--game-dir", (root / "game").string(),
                                            "--log-level", "error"});
    options.assetsDir = QF_BINARY_DIR "/assets";
    std::ostringstream out, err;
    {
      AppRuntime app(options, out);
      app.LoadScene();
      // A failed ASSERT returns from the whole test, so the languages after this one are not
      // tried.
      ASSERT_TRUE(app.RunScript("wait 3.5\ntap consentScreen/acceptBtn\nwait 1\nexpect-active mainMenuScreen\n", "fit", err))
          << err.str();
      // Holds the buttons already checked, so each new one is compared with those before it and
      // every pair is looked at once.
      std::vector<Engine::Rect> placed;
      for (const char* name : buttons) {
        auto found = app.host().FindByPath(std::string("mainMenuScreen/") + name);
        ASSERT_EQ(found.size(), 1u) << name;
        Engine::Rect r = Engine::RectTransform::ScreenRectOf(found[0]);
        EXPECT_GE(r.x, 0) << name;
        EXPECT_GE(r.y, 0) << name;
        // The far edges get half a unit of slack: a button ending at 360.4 passes, one ending at
        // 361 fails. The near edges get none.
        EXPECT_LE(r.xMax(), 360.5f) << name;
        EXPECT_LE(r.yMax(), 640.5f) << name;
        // Two rectangles overlap only when their ranges cross on both axes. The comparisons are
        // strict, so a button that starts at y 100, just where another ends, does not count as
        // over it.
        for (const Engine::Rect& other : placed)
          EXPECT_FALSE(r.x < other.xMax() && other.x < r.xMax() && r.y < other.yMax() && other.y < r.yMax())
              << name << " lies over another button";
        placed.push_back(r);
        auto labels = app.host().FindByPath(std::string("mainMenuScreen/") + name + "/label");
        // A button with no label child has only its place checked.
        if (labels.empty()) continue;
        auto* text = labels[0]->GetComponent<Engine::Text>();
        // The text is measured at the width of the label's own rect, so a translation that wraps
        // onto one line too many comes out taller than the box.
        Engine::Rect box = Engine::RectTransform::Of(labels[0])->rect();
        EXPECT_LE(text->GetPreferredHeight(box.width), box.height + 0.5f)
            << name << ": \"" << text->text() << "\" needs more lines than its button holds";
      }
    }
    // The inner block has already destroyed the runtime that worked in these folders.
    fs::remove_all(root);
  }
}

// Many files dropped at once: the result popup's message stays inside its card on a small phone,
// and what failed comes first, so a cut-off end never hides a failure.
TEST(MenuFitTest, AResultForManyDroppedFilesStaysInItsCardWithTheFailuresFirst) {
  fs::path root = TempFolder("fit-drop");
  fs::create_directories(root / "game");
  CommandLine options = ParseCommandLine({"--headless", "--script", "-", "--ads", "nofill", "--screen", "360x640",
                                          "--dpi", "160", "--system-language", "Russian", "--data-dir",
                                          (root / "data").string(), "--game-dir", (root / "game").string(),
                                          "--log-level", "error"});
  options.assetsDir = QF_BINARY_DIR "/assets";
  const std::string addons = QF_BINARY_DIR "/assets/addons/";
  // All the files go into a single script command, separated by spaces, so they arrive as one drop
  // with one result.
  std::string drop = "drop";
  for (const char* f : {"CopperwingKites.mcaddon", "EmberPalette.mcpack", "FrostpeakOutpost.mctemplate",
                        "GlowcapLanterns.mcaddon", "HearthsideRecipes.mcpack", "LanternfolkSkins.mcpack",
                        "MoonlitGlass.mcpack", "OrchardKeeper.mcpack", "TidewaterIsle.mcworld"})
    drop += " " + addons + f;
  // This file is never written, so its import has to fail. It is named last in the drop, so
  // finding it first in the message shows that failures are moved ahead of the nine files before
  // it.
  drop += " " + (root / "missing.mcpack").string();
  std::ostringstream out, err;
  {
    AppRuntime app(options, out);
    app.LoadScene();
    ASSERT_TRUE(app.RunScript("wait 3.5\ntap consentScreen/acceptBtn\nwait 1\n" + drop +
                                  "\nwait 3\nexpect-active packResultPopup\n",
                              "fit", err))
        << err.str();
    auto found = app.host().FindByPath("packResultPopup/message");
    ASSERT_EQ(found.size(), 1u);
    auto* text = found[0]->GetComponent<Engine::Text>();
    // With a start position of 0, rfind tries only the beginning of the string, so this asks
    // whether the message starts with that name.
    EXPECT_EQ(text->text().rfind("missing.mcpack", 0), 0u) << text->text();
    const float scale = Engine::RectTransform::MappingOf(found[0]).scale;
    const Engine::Rect box = Engine::RectTransform::CanvasRectOf(found[0]);
    // The canvas box is multiplied by the scale before layout, and the height is compared in the
    // same scaled units; mixing the two would make the limit wrong wherever the scale is not 1.
    const Engine::LaidOutText& drawn = text->LayoutFor({box.width * scale, box.height * scale}, scale);
    EXPECT_LE(drawn.bounds.height, box.height * scale + 0.5f) << "the message runs out of its box";
  }
  fs::remove_all(root);
}

}  // namespace
