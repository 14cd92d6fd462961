#include "UiAppTest.h"

namespace {

// A popup whose first two elements move a panel (0.5 s, appended) and fade a shade (0.2 s,
// joined); a third, appended, moves a badge for 0.3 s once the longer of the two is over.
const char* kPopup = R"(
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "popup", "components": [
       {"type": "ProbePopup", "withAnimation": true, "closeButton": "popup/close",
        "animationElements": ["popup/moveElement", "popup/fadeElement", "popup/badgeElement"]}],
     "children": [
       {"name": "panel", "components": [{"type": "Image"}]},
       {"name": "shade", "components": [{"type": "Image", "color": [0.2, 0.4, 0.6, 1]}]},
       {"name": "badge", "components": [{"type": "Image"}]},
       {"name": "close", "components": [{"type": "Image"}, {"type": "Button"}]},
       {"name": "moveElement", "components": [{"type": "AnimationPositionElement", "target": "popup/panel",
          "animationElementModel": {"animationMode": "Append", "duration": 0.5, "startValue": [0, -1000, 0], "endValue": [0, 0, 0]}}]},
       {"name": "fadeElement", "components": [{"type": "AnimationAlphaElement", "target": "popup/shade",
          "animationElementModel": {"animationMode": "Join", "duration": 0.2, "startValue": 0, "endValue": 0.8}}]},
       {"name": "badgeElement", "components": [{"type": "AnimationPositionElement", "target": "popup/badge",
          "animationElementModel": {"animationMode": 0, "duration": 0.3, "startValue": [100, 0, 0], "endValue": [300, 0, 0]}}]}
     ]}
  ]})";

// A popup that shows its protected flag to the test.
class ProbePopup : public BasePopup {
 public:
  static void Describe(Engine::FieldBuilder<ProbePopup>& f) { f.Inherit<BasePopup>(); }
  bool Blocked() const { return IsButtonsBlocked(); }
};

struct PopupView {
  static bool Blocked(BasePopup* p) { return dynamic_cast<ProbePopup&>(*p).Blocked(); }
};

}  // namespace

class PopupTest : public UiAppTest {
 protected:
  void SetUp() override {
    registry.Register<ProbePopup>();
    Load(kPopup);
    host.RunFrame();  // first frames: services resolved
    popup = Get<BasePopup>("popup");
  }
  BasePopup* popup = nullptr;
};

TEST_F(PopupTest, ShowWritesStartValuesAtOnceAndPlaysTheTimeline) {
  popup->Show();
  EXPECT_TRUE(PopupView::Blocked(popup));
  EXPECT_EQ(LocalPosition("popup/panel"), (Engine::Vector3{0, -1000, 0}));
  EXPECT_FLOAT_EQ(Get<Engine::Image>("popup/shade")->color().a, 0);
  EXPECT_EQ(LocalPosition("popup/badge"), (Engine::Vector3{100, 0, 0}));
  host.RunFor(0.25);
  EXPECT_FLOAT_EQ(Get<Engine::Image>("popup/shade")->color().a, 0.8f);  // the joined fade ran with the move
  EXPECT_GT(LocalPosition("popup/panel").y, -1000);
  EXPECT_LT(LocalPosition("popup/panel").y, 0);
  EXPECT_EQ(LocalPosition("popup/badge"), (Engine::Vector3{100, 0, 0}));  // waits for the longer of the two
  host.RunFor(0.3);
  EXPECT_EQ(LocalPosition("popup/panel"), (Engine::Vector3{0, 0, 0}));
  EXPECT_GT(LocalPosition("popup/badge").x, 100);
  EXPECT_LT(LocalPosition("popup/badge").x, 300);
  EXPECT_TRUE(PopupView::Blocked(popup));
  host.RunFor(0.3);
  EXPECT_EQ(LocalPosition("popup/badge"), (Engine::Vector3{300, 0, 0}));
  EXPECT_FALSE(PopupView::Blocked(popup));
}

TEST_F(PopupTest, AlphaTweenLeavesTheColourChannelsAlone) {
  popup->Show();
  host.RunFor(1);
  Engine::Color c = Get<Engine::Image>("popup/shade")->color();
  EXPECT_FLOAT_EQ(c.r, 0.2f);
  EXPECT_FLOAT_EQ(c.g, 0.4f);
  EXPECT_FLOAT_EQ(c.b, 0.6f);
}

TEST_F(PopupTest, HideRunsOnReadyRightAfterUnblockingWhenTheLastTweenEnds) {
  popup->Show();
  host.RunFor(1);
  bool blockedWhenReady = true;
  int ready = 0;
  popup->Hide([&] {
    ++ready;
    blockedWhenReady = PopupView::Blocked(popup);
  });
  // Hiding writes every element's end value at once, then goes back to the start values.
  EXPECT_EQ(LocalPosition("popup/panel"), (Engine::Vector3{0, 0, 0}));
  EXPECT_FLOAT_EQ(Get<Engine::Image>("popup/shade")->color().a, 0.8f);
  host.RunFor(0.75);
  EXPECT_EQ(ready, 0);
  host.RunFor(0.1);
  EXPECT_EQ(ready, 1);
  EXPECT_FALSE(blockedWhenReady);
  EXPECT_EQ(LocalPosition("popup/panel"), (Engine::Vector3{0, -1000, 0}));
}

TEST_F(PopupTest, TheCloseButtonPlaysTheClickAndDestroyRemovesItsListeners) {
  auto* close = Get<Engine::Button>("popup/close");
  close->Press();
  EXPECT_EQ(sounds->clicks, 1);
  host.DestroyImmediate(popup);
  EXPECT_EQ(close->onClick.Count(), 0u);
}

class StaticPopupTest : public UiAppTest {};

TEST_F(StaticPopupTest, WithoutAnimationHideCallsOnReadyBeforeReturning) {
  registry.Register<ProbePopup>();
  Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "plain", "components": [{"type": "ProbePopup"}]},
            {"name": "empty", "components": [{"type": "ProbePopup", "withAnimation": true}]}]})");
  host.RunFrame();
  auto* plain = Get<BasePopup>("plain");
  int ready = 0;
  plain->Hide([&] { ++ready; });
  EXPECT_EQ(ready, 1);
  plain->Hide(nullptr);
  EXPECT_TRUE(PopupView::Blocked(plain));  // raised, and nothing lowers it without animation

  // No elements: a sequence of length zero unblocks (and finishes) on its first step.
  auto* empty = Get<BasePopup>("empty");
  empty->Hide([&] { ++ready; });
  EXPECT_EQ(ready, 1);
  host.RunFrame();
  EXPECT_EQ(ready, 2);
  EXPECT_FALSE(PopupView::Blocked(empty));
}

TEST(AnimationModel, DefaultsToHalfASecond) {
  EXPECT_FLOAT_EQ(BaseAnimationElementModel<float>{}.duration, 0.5f);
  EXPECT_FLOAT_EQ(BaseAnimationElementModel<Engine::Vector3>{}.duration, 0.5f);
}
