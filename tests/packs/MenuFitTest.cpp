// The main menu with its My packs button fits a 360 x 640 screen in each language: every button
// on the screen, none over another, and every label's text within its button.
#include <gtest/gtest.h>

#include <sstream>

#include "PackTestSupport.h"
#include "app/AppRuntime.h"
#include "app/Frontend.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"

namespace {

using namespace QfPacks;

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
      ASSERT_TRUE(app.RunScript("wait 3.5\ntap consentScreen/acceptBtn\nwait 1\nexpect-active mainMenuScreen\n", "fit", err))
          << err.str();
      std::vector<Engine::Rect> placed;
      for (const char* name : buttons) {
        auto found = app.host().FindByPath(std::string("mainMenuScreen/") + name);
        ASSERT_EQ(found.size(), 1u) << name;
        Engine::Rect r = Engine::RectTransform::ScreenRectOf(found[0]);
        EXPECT_GE(r.x, 0) << name;
        EXPECT_GE(r.y, 0) << name;
        EXPECT_LE(r.xMax(), 360.5f) << name;
        EXPECT_LE(r.yMax(), 640.5f) << name;
        for (const Engine::Rect& other : placed)
          EXPECT_FALSE(r.x < other.xMax() && other.x < r.xMax() && r.y < other.yMax() && other.y < r.yMax())
              << name << " lies over another button";
        placed.push_back(r);
        auto labels = app.host().FindByPath(std::string("mainMenuScreen/") + name + "/label");
        if (labels.empty()) continue;
        auto* text = labels[0]->GetComponent<Engine::Text>();
        Engine::Rect box = Engine::RectTransform::Of(labels[0])->rect();
        EXPECT_LE(text->GetPreferredHeight(box.width), box.height + 0.5f)
            << name << ": \"" << text->text() << "\" needs more lines than its button holds";
      }
    }
    fs::remove_all(root);
  }
}

}  // namespace
