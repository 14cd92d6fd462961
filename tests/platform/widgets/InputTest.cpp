#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/host/Log.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/InputGroup.h"
#include "platform/widgets/PointerEvents.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/Text.h"

using namespace Engine;
using Engine::Testing::UiTest;

namespace {

class InputTest : public UiTest {
 protected:
  // A button with an image, counting its clicks.
  Button* MakeButton(const std::string& name, GameObject* parent, float x, float y, float w, float h, int* clicks) {
    GameObject* go = MakeImage(name, parent, x, y, w, h);
    auto* b = go->AddComponent<Button>();
    b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }
};

// Counts clicks delivered to a plain component (not a Selectable), as a link checker receives them.
class ClickCounter : public Behaviour, public IPointerClickHandler {
 public:
  int clicks = 0;
  Vector2 last;
  void OnPointerClick(const PointerEventData& e) override {
    ++clicks;
    last = e.position;
  }
};

}  // namespace

TEST_F(InputTest, TapGoesToTheTopMostWidgetUnderThePointer) {
  int under = 0, over = 0;
  MakeButton("under", nullptr, 100, 100, 400, 400, &under);
  MakeButton("over", nullptr, 300, 300, 400, 400, &over);  // later sibling: drawn on top
  Tap({400, 400});  // both contain it
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 0);
  Tap({150, 150});  // only the lower one
  EXPECT_EQ(under, 1);
  Tap({1000, 1800});  // nothing there
  EXPECT_EQ(under + over, 2);
}

TEST_F(InputTest, ChildrenAreOnTopOfTheirParentAndTapsReachTheNearestHandler) {
  int clicks = 0;
  Button* b = MakeButton("button", nullptr, 100, 100, 400, 200, &clicks);
  GameObject* label = Make("label", b->gameObject(), 20, 20, 200, 100);
  label->AddComponent<Text>()->SetText("OK");  // a raycast target without a handler of its own
  Tap({150, 150});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(events().Raycast({150, 150}).object, label);
}

TEST_F(InputTest, RaycastTargetFlagAndDisabledGraphicsLetTapsThrough) {
  int clicks = 0;
  MakeButton("button", nullptr, 100, 100, 400, 400, &clicks);
  GameObject* cover = MakeImage("cover", nullptr, 0, 0, 1080, 1920);
  Tap({200, 200});
  EXPECT_EQ(clicks, 0) << "a full-screen image on top swallows the tap";
  cover->GetComponent<Image>()->SetRaycastTarget(false);
  Tap({200, 200});
  EXPECT_EQ(clicks, 1);
  cover->GetComponent<Image>()->SetRaycastTarget(true);
  cover->GetComponent<Image>()->SetEnabled(false);
  Tap({200, 200});
  EXPECT_EQ(clicks, 2);
  cover->GetComponent<Image>()->SetEnabled(true);
  cover->SetActive(false);
  Tap({200, 200});
  EXPECT_EQ(clicks, 3);
}

TEST_F(InputTest, InputGroupControlsInteractionAndRaycasts) {
  int below = 0, inside = 0;
  MakeButton("below", nullptr, 100, 100, 400, 400, &below);
  GameObject* page = Make("page", nullptr, 0, 0, 1080, 1920);
  auto* group = page->AddComponent<InputGroup>();
  Button* b = MakeButton("inside", page, 100, 100, 400, 400, &inside);

  Tap({200, 200});
  EXPECT_EQ(inside, 1);

  group->SetInteractable(false);  // still hit, but does not react; nothing below is reached
  EXPECT_FALSE(b->IsInteractable());
  EXPECT_EQ(b->targetGraphic()->tint(), (Color{0.78f, 0.78f, 0.78f, 0.5f})) << "disabled tint";
  Tap({200, 200});
  EXPECT_EQ(inside, 1);
  EXPECT_EQ(below, 0);

  group->SetInteractable(true);
  group->SetBlocksRaycasts(false);  // as if the page were not there
  Tap({200, 200});
  EXPECT_EQ(inside, 1);
  EXPECT_EQ(below, 1);

  // A group deeper down that ignores its parents takes taps again.
  auto* inner = b->gameObject()->AddComponent<InputGroup>();
  inner->SetIgnoreParentGroups(true);
  Tap({200, 200});
  EXPECT_EQ(inside, 2);
}

TEST_F(InputTest, ClickOnlyWhenReleasedOverThePressedWidget) {
  int a = 0, c = 0;
  MakeButton("a", nullptr, 100, 100, 300, 300, &a);
  MakeButton("c", nullptr, 600, 100, 300, 300, &c);

  events().PointerDown({200, 200});
  host.RunFrame();
  events().PointerUp({700, 200});  // released over the other button
  host.RunFrame();
  EXPECT_EQ(a + c, 0);

  // Leaving and coming back before the release is still a click (no drag handler took it).
  events().PointerDown({200, 200});
  host.RunFrame();
  events().PointerMove({700, 200});
  host.RunFrame();
  events().PointerMove({210, 210});
  host.RunFrame();
  events().PointerUp({210, 210});
  host.RunFrame();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(c, 0);
}

TEST_F(InputTest, PressedTintWhileHeldAndClicksReachPlainHandlers) {
  int clicks = 0;
  Button* b = MakeButton("b", nullptr, 100, 100, 300, 300, &clicks);
  events().PointerDown({200, 200});
  host.RunFrame();
  EXPECT_TRUE(b->IsPressed());
  EXPECT_EQ(b->targetGraphic()->tint(), (Color{0.78f, 0.78f, 0.78f, 1}));
  events().PointerUp({200, 200});
  host.RunFrame();
  EXPECT_FALSE(b->IsPressed());
  EXPECT_EQ(b->targetGraphic()->tint(), (Color{1, 1, 1, 1}));

  GameObject* text = Make("text", nullptr, 500, 500, 300, 100);
  text->AddComponent<Text>()->SetText("a link");
  auto* counter = text->AddComponent<ClickCounter>();
  Tap({550, 550});
  EXPECT_EQ(counter->clicks, 1);
  EXPECT_EQ(counter->last, (Vector2{550, 550}));
  EXPECT_EQ(Input::pointerPosition(), (Vector2{550, 550}));
}

TEST_F(InputTest, DragInAScrollViewCancelsTheClickOfTheButtonUnderIt) {
  GameObject* view = MakeImage("view", nullptr, 0, 0, 1080, 1000);
  auto* scroll = view->AddComponent<ScrollRect>();
  GameObject* content = Make("content", view, 0, -1000, 1080, 2000);
  scroll->SetContent(content->GetComponent<RectTransform>());
  int clicks = 0;
  MakeButton("item", content, 100, 1500, 800, 200, &clicks);

  Drag({500, 600}, {500, 800});
  EXPECT_EQ(clicks, 0);
  EXPECT_GT(content->GetComponent<RectTransform>()->anchoredPosition().y, -1000) << "the content moved up";
}

TEST_F(InputTest, TouchCountCountsTheTappingFingerDuringItsClick) {
  int seen = -1;
  auto* b = MakeImage("b", nullptr, 100, 100, 300, 300)->AddComponent<Button>();
  b->onClick.AddListener([&] { seen = Input::touchCount(); });
  Tap({200, 200});
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(Input::touchCount(), 0);

  events().SetExtraFingers(1);
  EXPECT_EQ(Input::touchCount(), 1);
  Tap({200, 200});
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(Input::touchCount(), 1);
  events().SetExtraFingers(0);
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, BackKeyIsDownForExactlyOneFrame) {
  struct Watcher : Behaviour {
    std::vector<bool> seen;
    void OnFrame() override { seen.push_back(Input::backKeyDown()); }
  };
  auto* w = GameObject::Create("watcher")->AddComponent<Watcher>();
  host.RunFrame();
  events().BackKey();
  host.RunFrames(3);
  EXPECT_EQ(w->seen, (std::vector<bool>{false, true, false, false}));
}

TEST_F(InputTest, WheelScrollsTheViewUnderThePointer) {
  GameObject* view = MakeImage("view", nullptr, 0, 0, 1080, 1000);
  auto* scroll = view->AddComponent<ScrollRect>();
  GameObject* content = Make("content", view, 0, -1000, 1080, 2000);
  scroll->SetContent(content->GetComponent<RectTransform>());
  host.RunFrame();
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
  events().PointerMove({500, 500});
  events().Wheel({0, -2});  // towards the bottom
  host.RunFrame();
  EXPECT_FLOAT_EQ(content->GetComponent<RectTransform>()->anchoredPosition().y, -1000 + 240);
  EXPECT_LT(scroll->verticalNormalizedPosition(), 1);
}

TEST_F(InputTest, TapObjectChecksWhatATapWouldHit) {
  int clicks = 0;
  Button* b = MakeButton("ok", nullptr, 100, 100, 300, 300, &clicks);
  GameObject* label = Make("label", b->gameObject(), 0, 0, 300, 300);
  auto* text = label->AddComponent<Text>();
  text->SetRaycastTarget(false);

  auto t = events().TapObject(label);  // lands on the button holding it: fine
  ASSERT_TRUE(t.ok) << t.message;
  EXPECT_EQ(t.point, (Vector2{250, 250}));
  host.RunFrame();
  EXPECT_EQ(clicks, 1) << "press and release are both handled in the next frame";

  GameObject* cover = MakeImage("cover", nullptr, 0, 0, 1080, 1920);
  t = events().TapObject(b->gameObject());
  EXPECT_FALSE(t.ok);
  EXPECT_EQ(t.message, "'Canvas/ok' is covered by 'Canvas/cover' at (250, 250)");
  host.RunFrame();
  EXPECT_EQ(clicks, 1) << "a refused tap is not delivered";

  cover->SetActive(false);
  b->gameObject()->SetActive(false);
  t = events().TapObject(label);
  EXPECT_FALSE(t.ok);
  EXPECT_EQ(t.message, "'Canvas/ok/label' is inactive (its ancestor 'Canvas/ok' is inactive)");

  b->gameObject()->SetActive(true);
  RectTransform::Of(b->gameObject())->SetAnchoredPosition({5000, 100});
  t = events().TapObject(b->gameObject());
  EXPECT_FALSE(t.ok);
  EXPECT_NE(t.message.find("off the screen"), std::string::npos) << t.message;

  GameObject* loose = GameObject::Create("loose");
  t = events().TapObject(loose);
  EXPECT_EQ(t.message, "'loose' is not under a Canvas");
}

TEST_F(InputTest, AHandlerThatThrowsIsLoggedAndInputGoesOn) {
  int clicks = 0;
  auto* bad = MakeImage("bad", nullptr, 100, 100, 300, 300)->AddComponent<Button>();
  bad->onClick.AddListener([] { throw NullReferenceException("no target"); });
  MakeButton("good", nullptr, 600, 100, 300, 300, &clicks);
  events().PointerDown({200, 200});
  events().PointerUp({200, 200});
  events().PointerDown({700, 200});
  events().PointerUp({700, 200});
  host.RunFrame();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(log.Contains("no target"));
  log.Clear();
}
