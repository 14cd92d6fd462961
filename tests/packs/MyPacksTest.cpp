// My packs with hundreds of packs, in the app's own scene: only the rows in view exist, a row
// shows the pack its name says wherever the list is scrolled, and a tap opens that pack's page.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "PackTestSupport.h"
#include "app/AppRuntime.h"
#include "app/Frontend.h"
#include "packs/MyPacksScreen.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/Text.h"

namespace {

using namespace QfPacks;

// Writes 300 packs into a game folder and walks the app through consent and the main menu, so that
// a test body begins with the My packs list open.
class MyPacksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = TempFolder("list");
    for (int i = 1; i <= kPacks; ++i) {
      char name[32];
      // Padding to three digits makes the order by name the same as the order by number ("Pack
      // 002" before "Pack 010"), so pack 1 is at the top of the list and pack 300 at its end.
      std::snprintf(name, sizeof name, "Pack %03d", i);
      WritePack(root_ / "game", "behavior_packs", name, name, Uuid(i));
    }
    CommandLine options = ParseCommandLine({"--headless", "--script", "-", "--ads", "nofill", "--data-dir",
                                            (root_ / "data").string(), "--game-dir", (root_ / "game").string(),
                                            "--log-level", "error"});
    options.assetsDir = QF_BINARY_DIR "/assets";
    app_ = std::make_unique<AppRuntime>(options, out_);
    app_->LoadScene();
    Run("wait 3.5\ntap consentScreen/acceptBtn\nwait 1\ntap mainMenuScreen/myPacksBtn\nwait 1\n");
  }
  void TearDown() override {
    // The app goes before the folders it works in are removed.
    app_.reset();
    fs::remove_all(root_);
  }
  // The ASSERT returns from this helper only. After a failure in SetUp the test body is skipped,
  // but a failed script inside a body is recorded and the body goes on.
  void Run(const std::string& script) {
    std::ostringstream err;
    ASSERT_TRUE(app_->RunScript(script, "test", err)) << err.str();
  }
  // Gives null when nothing matches and also when several objects do, so a non-null result means
  // exactly one.
  Engine::GameObject* One(const std::string& path) {
    auto found = app_->host().FindByPath(path);
    return found.size() == 1 ? found[0] : nullptr;
  }
  // Every row shown: its name must say which pack it shows.
  void ExpectRowsMatchTheirNames(const char* where) {
    Engine::GameObject* content = One("myPacksScreen/list/content");
    ASSERT_TRUE(content);
    std::set<std::string> names;
    for (const auto& row : content->children()) {
      // Inactive rows are passed over, as they show nothing.
      if (!row->activeSelf()) continue;
      EXPECT_TRUE(names.insert(row->name()).second) << where << ": two rows named " << row->name();
      // The number follows the four letters of "pack" and has no padding: "pack12" gives 12, and
      // the text expected is "Pack 012".
      int k = std::stoi(row->name().substr(4));
      char expected[32];
      std::snprintf(expected, sizeof expected, "Pack %03d", k);
      EXPECT_EQ(One("myPacksScreen/" + row->name() + "/name")->GetComponent<Engine::Text>()->text(), expected) << where;
    }
    // Without this, a list with no active rows would pass, since the loop would have compared
    // nothing.
    EXPECT_FALSE(names.empty()) << where;
  }

  static constexpr int kPacks = 300;
  fs::path root_;
  std::ostringstream out_;
  std::unique_ptr<AppRuntime> app_;
};

TEST_F(MyPacksTest, OnlyTheRowsInViewExistAndEachShowsThePackItIsNamedFor) {
  auto* screen = One("myPacksScreen")->GetComponent<Quillfen::MyPacksScreen>();
  ASSERT_TRUE(screen && screen->Inventory());
  EXPECT_EQ(screen->Inventory()->packs.size(), static_cast<size_t>(kPacks));
  EXPECT_LT(screen->RowCount(), 20u) << "rows are made for the view, not for every pack";
  EXPECT_TRUE(One("myPacksScreen/pack1"));
  ExpectRowsMatchTheirNames("at the top");

  auto* list = One("myPacksScreen/list")->GetComponent<Engine::ScrollRect>();
  // Position 1 is the top of a ScrollRect and 0 the bottom, so this jumps to the middle and then
  // to the end.
  for (float at : {0.5f, 0.0f}) {
    list->SetVerticalNormalizedPosition(at);
    // A frame runs after each jump, before the rows are read.
    Run("frames 1\n");
    ExpectRowsMatchTheirNames(at == 0 ? "at the end" : "in the middle");
  }
  EXPECT_TRUE(One("myPacksScreen/pack300"));
  EXPECT_FALSE(One("myPacksScreen/pack1")) << "a row scrolled out of view is named for the pack it shows now";
  EXPECT_LT(screen->RowCount(), 20u);

  // The tap goes to a row reached by scrolling, so the page's title shows that the row opens the
  // pack it shows now.
  Run("tap myPacksScreen/pack300\nwait 1\nexpect-active packDetailsScreen\nexpect-text packDetailsScreen/title \"Pack 300\"\n");
  // Back on the list, it starts at the top again.
  Run("back\nwait 1\nexpect-active myPacksScreen\nexpect-text myPacksScreen/pack1/name \"Pack 001\"\n");
}

}  // namespace
