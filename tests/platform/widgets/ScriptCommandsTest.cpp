#include <gtest/gtest.h>

#include <filesystem>

#include "UiTestSupport.h"
#include "app/KeyScriptCommands.h"
#include "app/WidgetScriptCommands.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/Text.h"

using namespace Engine;
using Engine::Testing::UiTest;
namespace fs = std::filesystem;

namespace {

class ScriptCommandsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    RegisterWidgetScriptCommands(commands);
    RegisterKeyScriptCommands(commands);
    // One folder per test: ctest runs the cases of this program side by side.
    dir = fs::path(QF_BINARY_DIR) / "test-shots" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    button = MakeImage("ok", nullptr, 100, 100, 400, 200)->AddComponent<Button>();
    button->onClick.AddListener([this] {
      ++clicks;
      fingersAtClick = Input::touchCount();
    });
    label = Make("label", button->gameObject(), 0, 0, 400, 200)->AddComponent<Text>();
    label->SetText("<b>Install</b> now");
    label->SetRaycastTarget(false);
  }
  void Run(const std::string& name, std::vector<std::string> args) {
    const ScriptCommands::Handler* h = commands.Find(name);
    ASSERT_NE(h, nullptr) << name;
    (*h)(context, args);
  }
  std::string Fails(const std::string& name, std::vector<std::string> args) {
    try {
      Run(name, std::move(args));
    } catch (const ScriptError& e) {
      return e.what();
    }
    return "(no error)";
  }

  ScriptCommands commands;
  fs::path dir;
  ScriptContext context{host, dir.string(), [this](const std::string& path) -> GameObject* {
                          auto found = host.FindByPath(path);
                          if (found.size() != 1) throw ScriptError("no single object '" + path + "'");
                          return found[0];
                        }};
  Button* button = nullptr;
  Text* label = nullptr;
  int clicks = 0;
  int fingersAtClick = -1;
};

}  // namespace

TEST_F(ScriptCommandsTest, TapPressesAndReleasesInOneFrame) {
  context.screenshotDir = dir.string();
  uint64_t frame = host.clock().FrameCount();
  Run("tap", {"ok/label"});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(host.clock().FrameCount(), frame + 1);
  EXPECT_EQ(fingersAtClick, 1);

  Run("fingers", {"1"});
  Run("tap", {"ok"});
  EXPECT_EQ(fingersAtClick, 2);
  Run("fingers", {"0"});
  EXPECT_EQ(Fails("fingers", {"two"}), "fingers: N must be a whole number from 0 to 10, not 'two'");
  EXPECT_EQ(Fails("fingers", {"-1"}), "fingers: N must be a whole number from 0 to 10, not '-1'");
}

TEST_F(ScriptCommandsTest, TapOnAnInactiveOrCoveredObjectFails) {
  GameObject* cover = MakeImage("popup", nullptr, 0, 0, 1080, 1920);
  EXPECT_EQ(Fails("tap", {"ok"}), "tap ok: 'Canvas/ok' is covered by 'Canvas/popup' at (300, 200)");
  cover->SetActive(false);
  button->gameObject()->SetActive(false);
  EXPECT_EQ(Fails("tap", {"ok"}), "tap ok: 'Canvas/ok' is inactive");
  EXPECT_EQ(Fails("tap", {"nowhere"}), "no single object 'nowhere'");
  EXPECT_EQ(Fails("tap", {}), "usage: tap PATH");
  EXPECT_EQ(clicks, 0);
}

TEST_F(ScriptCommandsTest, DragScrollsTheViewUnderTheObjectByTheDistanceAndClicksNothing) {
  button->gameObject()->SetActive(false);
  // A 1000-high view over 1600-high content whose top is at the view's top; the item stays in
  // view wherever the content is.
  GameObject* view = MakeImage("view", nullptr, 0, 400, 1080, 1000);
  auto* scroll = view->AddComponent<ScrollRect>();
  GameObject* content = Make("content", view, 0, -600, 1080, 1600);
  scroll->SetContent(RectTransform::Of(content));
  int itemClicks = 0;
  MakeImage("item", content, 100, 700, 800, 200)->AddComponent<Button>()->onClick.AddListener([&] { ++itemClicks; });
  auto contentY = [&] { return RectTransform::Of(content)->anchoredPosition().y; };

  uint64_t frame = host.clock().FrameCount();
  Run("drag", {"item", "0", "300"});
  EXPECT_EQ(host.clock().FrameCount(), frame + 1);
  EXPECT_FLOAT_EQ(contentY(), -300);
  host.RunFrames(30);
  EXPECT_FLOAT_EQ(contentY(), -300) << "no inertia after a scripted drag";
  Run("drag", {"item", "0", "5000"});
  EXPECT_FLOAT_EQ(contentY(), 0) << "stops where the content's end meets the view's";
  Run("drag", {"item", "-20.5", "-250"});
  EXPECT_FLOAT_EQ(contentY(), -250);
  EXPECT_EQ(itemClicks, 0);

  EXPECT_EQ(Fails("drag", {"item", "0"}), "usage: drag PATH DX DY");
  EXPECT_EQ(Fails("drag", {"item", "0", "up"}), "drag: DY must be a number of pixels, not 'up'");
  EXPECT_EQ(Fails("drag", {"item", "nan", "0"}), "drag: DX must be a number of pixels, not 'nan'");
  EXPECT_EQ(Fails("drag", {"item", "3", "4"}), "drag item: a move shorter than 10 pixels is a tap, not a drag");
  Run("drag", {"item", "0", "-5000"});
  EXPECT_FLOAT_EQ(contentY(), -600) << "stops where the content's top meets the view's";
  view->SetActive(false);
  EXPECT_EQ(Fails("drag", {"item", "0", "100"}),
            "drag item: 'Canvas/view/content/item' is inactive (its ancestor 'Canvas/view' is inactive)");
}

TEST_F(ScriptCommandsTest, BackIsSeenDuringTheFrameItRuns) {
  struct Watcher : Behaviour {
    int backs = 0;
    void OnFrame() override { backs += Input::backKeyDown() ? 1 : 0; }
  };
  auto* w = GameObject::Create("watcher")->AddComponent<Watcher>();
  Run("back", {});
  host.RunFrames(2);
  EXPECT_EQ(w->backs, 1);
}

TEST_F(ScriptCommandsTest, KeyPressesInOneFrameAndExpectFocusReadsTheRing) {
  Run("expect-focus", {"none"});
  EXPECT_EQ(Fails("expect-focus", {"ok"}), "expect-focus ok: expected the focus on 'Canvas/ok', got no focus ring");
  uint64_t frame = host.clock().FrameCount();
  Run("key", {"Tab"});
  EXPECT_EQ(host.clock().FrameCount(), frame + 1);
  Run("expect-focus", {"ok"});
  EXPECT_EQ(Fails("expect-focus", {"none"}), "expect-focus none: the focus is on 'Canvas/ok'");
  Run("key", {"Return"});
  EXPECT_EQ(clicks, 1);
  Run("key", {"Escape"});
  EXPECT_TRUE(Input::backKeyDown()) << "Escape is the back key";
  EXPECT_EQ(Fails("key", {"Enter"}),
            "key: unknown key 'Enter' (known: Tab, Shift+Tab, Return, space, Up, Down, Left, Right, Home, End, PageUp, "
            "PageDown, Escape)");
  EXPECT_EQ(Fails("key", {}), "usage: key NAME");
}

TEST_F(ScriptCommandsTest, ExpectTextComparesRawOrShownText) {
  Run("expect-text", {"ok", "<b>Install</b>", "now"});  // raw, found on a child
  Run("expect-text", {"label", "Install now"});          // shown
  EXPECT_EQ(Fails("expect-text", {"label", "Install"}),
            "expect-text label: expected \"Install\", got \"<b>Install</b> now\" (shown as \"Install now\") on "
            "'Canvas/ok/label'");
  label->SetText("two\nlines");
  Run("expect-text", {"label", "two\\nlines"});
  host.CreateObject("bare");
  EXPECT_EQ(Fails("expect-text", {"bare", "x"}), "expect-text bare: 'bare' has no Text, on itself or below");
  EXPECT_EQ(Fails("expect-text", {"label"}), "usage: expect-text PATH TEXT");
}

TEST_F(ScriptCommandsTest, ScreenshotWritesAPngUnderTheFolder) {
  UiFonts::SetMetrics(nullptr);
  EXPECT_EQ(Fails("screenshot", {"menu"}), "screenshot: no folder for screenshots (give --screenshots DIR)");
  context.screenshotDir = dir.string();
  Run("screenshot", {"menu"});
  EXPECT_TRUE(fs::is_regular_file(dir / "menu.png"));
  EXPECT_GT(fs::file_size(dir / "menu.png"), 1000u);
  for (const char* bad : {"../escape", "a/b", ".hidden", ""})
    EXPECT_NE(Fails("screenshot", {bad}).find("NAME may hold only"), std::string::npos) << bad;
  EXPECT_FALSE(fs::exists(dir.parent_path() / "escape.png"));
  fs::remove_all(dir);
}
