// Keyboard focus: what Tab reaches, what Return does, where the focus goes when pages and popups
// come and go, scroll views and pagers by key, and the ring.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/render/NullRenderer.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/FocusNavigator.h"
#include "platform/widgets/InputGroup.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/ScrollSnap.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "platform/widgets/UiRenderer.h"

using namespace Engine;
using Engine::Testing::UiTest;

namespace {

class FocusTest : public UiTest {
 protected:
  Button* MakeButton(const std::string& name, GameObject* parent, float x, float y, float w = 300, float h = 120) {
    Button* b = MakeImage(name, parent, x, y, w, h)->AddComponent<Button>();
    b->onClick.AddListener([this, name] {
      ++clicks[name];
      fingersAtClick = Input::touchCount();
    });
    return b;
  }
  // A full-screen page: an object with an opaque image below which buttons go.
  GameObject* MakePage(const std::string& name) {
    GameObject* page = MakeImage(name, nullptr, 0, 0, 1080, 1920);
    page->AddComponent<InputGroup>();
    return page;
  }
  void Press(KeyPress key) {
    events().KeyDown(key);
    host.RunFrame();
  }
  void Press(Key key) { Press(KeyPress{key, false}); }
  std::string Focused() {
    FocusNavigator& f = FocusNavigator::For(host);
    return f.RingVisible() ? f.Focused().object()->name() + (f.Focused().link >= 0 ? "#" + std::to_string(f.Focused().link) : "")
                           : "(no ring)";
  }
  std::vector<std::string> TabOrder() {
    std::vector<std::string> names;
    for (const FocusStop& s : FocusNavigator::For(host).Candidates()) names.push_back(s.object()->name());
    return names;
  }

  std::map<std::string, int> clicks;
  int fingersAtClick = -1;
};

// What a link checker does: on a click, the link under the pointer.
class LinkOpener : public Behaviour, public IPointerClickHandler {
 public:
  std::vector<std::string> opened;
  void OnPointerClick(const PointerEventData&) override {
    if (auto id = GetComponent<Text>()->LinkIdAt(Input::pointerPosition())) opened.push_back(*id);
  }
};

}  // namespace

TEST_F(FocusTest, TabGoesInReadingOrderThroughWhatATapWouldReachAndWrapsAround) {
  GameObject* page = MakePage("page");
  // Rows from the top, left to right; a lower top in the same row still counts as that row.
  MakeButton("right", page, 600, 1600);
  MakeButton("left", page, 100, 1580);
  MakeButton("middle", page, 100, 1200);
  MakeButton("bottom", page, 100, 200);
  MakeButton("switchedOff", page, 100, 800)->SetInteractable(false);
  MakeButton("adStrip", page, 100, 1000)->SetNavigable(false);
  MakeButton("hidden", page, 600, 800)->gameObject()->SetActive(false);
  MakeButton("offScreen", page, 1200, 800);
  MakeButton("underCover", page, 600, 200);
  MakeImage("cover", page, 500, 100, 500, 300);  // drawn above underCover
  Toggle* toggle = MakeImage("toggle", page, 600, 1200, 120, 120)->AddComponent<Toggle>();
  (void)toggle;
  host.RunFrame();

  EXPECT_EQ(TabOrder(), (std::vector<std::string>{"left", "right", "middle", "toggle", "bottom"}));
  Press(Key::Tab);
  EXPECT_EQ(Focused(), "left") << "the first key only shows the focus on the main control";
  Press(Key::Tab);
  Press(Key::Tab);
  Press(Key::Tab);
  Press(Key::Tab);
  EXPECT_EQ(Focused(), "bottom");
  Press(Key::Tab);
  EXPECT_EQ(Focused(), "left") << "wraps around";
  Press({Key::Tab, true});
  EXPECT_EQ(Focused(), "bottom") << "Shift+Tab goes back, wrapping too";
  EXPECT_TRUE(clicks.empty()) << "moving the focus clicks nothing";
}

TEST_F(FocusTest, ReturnAndSpaceTapTheFocusedControlWithEveryRuleOfATap) {
  GameObject* page = MakePage("page");
  Button* ok = MakeButton("ok", page, 100, 1500);
  Toggle* toggle = MakeImage("toggle", page, 100, 1000, 120, 120)->AddComponent<Toggle>();
  host.RunFrame();

  Press(Key::Return);
  EXPECT_EQ(clicks["ok"], 0) << "a key with nothing focused only shows the focus";
  EXPECT_EQ(Focused(), "ok");
  Press(Key::Return);
  EXPECT_EQ(clicks["ok"], 1);
  EXPECT_EQ(fingersAtClick, 1) << "one finger, as a tap";
  EXPECT_EQ(Input::touchCount(), 0) << "the press is over once the key is handled";
  Press(Key::Space);
  EXPECT_EQ(clicks["ok"], 2);

  events().SetExtraFingers(1);  // a held second finger (Ctrl on the desktop)
  Press(Key::Return);
  EXPECT_EQ(fingersAtClick, 2) << "handlers see the same touch count a tap would give";
  events().SetExtraFingers(0);

  // Covered after it got the focus: Return does not reach through what covers it.
  GameObject* cover = MakeImage("cover", nullptr, 0, 0, 1080, 1920);
  Press(Key::Return);
  EXPECT_EQ(clicks["ok"], 3);
  cover->SetActive(false);
  host.RunFrame();

  Press(Key::Down);
  EXPECT_EQ(Focused(), "toggle");
  Press(Key::Space);
  EXPECT_TRUE(toggle->isOn());
  EXPECT_EQ(ok->IsPressed(), false);
}

TEST_F(FocusTest, APopupTakesTheFocusAndGivesItBackAndANewPageStartsOnItsMainButton) {
  GameObject* menu = MakePage("menu");
  MakeButton("first", menu, 100, 1600);
  MakeButton("second", menu, 100, 1300);
  host.RunFrame();
  Press(Key::Tab);
  Press(Key::Tab);
  ASSERT_EQ(Focused(), "second");

  // A popup over the menu: its dim background covers the menu's buttons.
  GameObject* popup = MakeImage("popup", nullptr, 0, 0, 1080, 1920);
  popup->GetComponent<Image>()->SetColor({0, 0, 0, 0.5f});
  MakeButton("no", popup, 100, 900);
  MakeButton("yes", popup, 600, 900)->SetFocusFirst(true);
  host.RunFrame();
  EXPECT_EQ(Focused(), "yes") << "the popup's main button, though not the first in reading order";
  Press(Key::Tab);
  EXPECT_EQ(Focused(), "no") << "Tab stays on the popup (wrapping), never the page behind";
  Press(Key::Up);
  EXPECT_EQ(Focused(), "no") << "nothing above on the popup";

  popup->SetActive(false);
  host.RunFrame();
  EXPECT_EQ(Focused(), "second") << "the control the popup covered gets the focus back";

  // The menu goes, a page comes whose main button arrives after the page's top.
  menu->SetActive(false);
  GameObject* list = MakePage("list");
  MakeButton("close", list, 20, 1780, 100, 100);
  Button* main = MakeButton("item1", list, 100, 2100);  // below the screen: still sliding in
  main->SetFocusFirst(true);
  host.RunFrame();
  EXPECT_EQ(Focused(), "close") << "all that is there yet";
  RectTransform::Of(main->gameObject())->SetAnchoredPosition({100, 1500});
  host.RunFrame();
  EXPECT_EQ(Focused(), "item1") << "the page's main button once it has arrived";
}

TEST_F(FocusTest, AControlSwitchedOffWhereItStandsHandsTheFocusToItsNeighbour) {
  GameObject* page = MakePage("page");
  Button* next = MakeButton("next", page, 700, 300);
  MakeButton("previous", page, 100, 300);
  MakeButton("far", page, 100, 1700);
  host.RunFrame();
  Press(Key::Tab);
  Press(Key::Right);
  ASSERT_EQ(Focused(), "next");
  next->SetInteractable(false);  // the last page of a pager
  host.RunFrame();
  EXPECT_EQ(Focused(), "previous");

  // A page on its way out (its group stops taking input) leaves no focus until what comes.
  page->GetComponent<InputGroup>()->SetInteractable(false);
  host.RunFrame();
  EXPECT_EQ(Focused(), "(no ring)");
  Press(Key::Return);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(FocusTest, APressHidesTheRingAndTheNextKeyGoesOnFromThePressedControl) {
  GameObject* page = MakePage("page");
  MakeButton("a", page, 100, 1600);
  MakeButton("b", page, 100, 1300);
  MakeButton("c", page, 100, 1000);
  host.RunFrame();
  Press(Key::Tab);
  ASSERT_EQ(Focused(), "a");
  Tap({250, 1360});  // b
  EXPECT_EQ(clicks["b"], 1);
  EXPECT_EQ(Focused(), "(no ring)");
  Press(Key::Tab);
  EXPECT_EQ(Focused(), "c");
  events().Wheel({0, 1});
  host.RunFrame();
  EXPECT_EQ(Focused(), "(no ring)") << "the wheel is the pointer too";
}

TEST_F(FocusTest, AListScrollsToTheFocusAndTheScrollKeysMoveTheFocusAlong) {
  GameObject* page = MakePage("page");
  MakeButton("close", page, 20, 1780, 100, 100);
  GameObject* view = MakeImage("view", page, 0, 400, 1080, 1000);
  auto* scroll = view->AddComponent<ScrollRect>();
  GameObject* content = host.CreateObject("content", view);
  auto* contentRect = content->AddComponent<RectTransform>();
  contentRect->SetAnchors({0, 1}, {1, 1});
  contentRect->SetPivot({0.5f, 1});
  contentRect->SetSizeDelta({0, 4000});
  scroll->SetContent(contentRect);
  for (int i = 0; i < 20; ++i) {
    Button* item = MakeButton("item" + std::to_string(i + 1), content, 40, 4000 - 200.f * (i + 1), 1000, 180);
    if (i == 0) item->SetFocusFirst(true);
  }
  MakeButton("below", page, 100, 100);
  host.RunFrame();

  std::vector<std::string> order = TabOrder();
  ASSERT_EQ(order.size(), 22u) << "items out of view are in the order too";
  EXPECT_EQ(order.front(), "close");
  EXPECT_EQ(order[1], "item1");
  EXPECT_EQ(order[20], "item20");
  EXPECT_EQ(order.back(), "below") << "after the whole list, not among its hidden items";

  auto visible = [&](const std::string& name) {
    Rect r = RectTransform::CanvasRectOf(host.FindByPath(name)[0]);
    Rect v = scroll->ViewRect();
    return r.y >= v.y - 0.5f && r.yMax() <= v.yMax() + 0.5f;
  };
  Press(Key::Tab);
  ASSERT_EQ(Focused(), "item1");
  for (int i = 0; i < 7; ++i) Press(Key::Down);
  EXPECT_EQ(Focused(), "item8");
  EXPECT_TRUE(visible("item8")) << "scrolled into view";
  Press(Key::Return);
  EXPECT_EQ(clicks["item8"], 1);

  Press(Key::End);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
  EXPECT_TRUE(visible(Focused())) << Focused() << " scrolled out of sight and kept the focus";
  Press(Key::Home);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
  EXPECT_TRUE(visible(Focused())) << Focused();
  Press(Key::PageDown);
  EXPECT_NEAR(contentRect->CanvasRect().yMax() - 1400, 900, 1) << "nine tenths of the view";
  Press(Key::PageUp);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);

  // With the focus outside the list, the scroll keys still scroll the list in front.
  Press({Key::Tab, true});
  for (int i = 0; i < 30 && Focused() != "close"; ++i) Press({Key::Tab, true});
  ASSERT_EQ(Focused(), "close");
  Press(Key::End);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
  EXPECT_EQ(Focused(), "close");
}

TEST_F(FocusTest, LeftAndRightTurnThePagerThroughItsButtons) {
  GameObject* page = MakePage("page");
  GameObject* pagerObject = MakeImage("pager", page, 40, 600, 1000, 1200);
  GameObject* content = host.CreateObject("content", pagerObject);
  for (int i = 0; i < 3; ++i) MakeImage("panel" + std::to_string(i), content, 0, 0, 10, 10);
  Button* prev = MakeButton("prev", page, 40, 300, 200, 100);
  Button* next = MakeButton("next", page, 840, 300, 200, 100);
  auto* pager = pagerObject->AddComponent<ScrollSnap>();
  pager->SetContent(RectTransform::Of(content));
  pager->SetButtons(prev, next);
  MakeButton("install", page, 100, 100)->SetFocusFirst(true);
  host.RunFrame();

  Press(Key::Tab);
  ASSERT_EQ(Focused(), "install");
  Press(Key::Right);
  host.RunFor(0.5);
  EXPECT_EQ(pager->CurrentPanel(), 1);
  EXPECT_EQ(clicks["next"], 1) << "through the pager's own button";
  EXPECT_EQ(Focused(), "install") << "the focus stays";
  Press(Key::Left);
  Press(Key::Left);  // at the first page already: the button takes the tap, the pager stays
  host.RunFor(0.5);
  EXPECT_EQ(pager->CurrentPanel(), 0);

  // Covered by a popup, the pager turns no more.
  MakeImage("popup", nullptr, 0, 0, 1080, 1920);
  MakeButton("popupOk", nullptr, 100, 900);
  host.RunFrame();
  Press(Key::Right);
  host.RunFor(0.5);
  EXPECT_EQ(pager->CurrentPanel(), 0);
}

TEST_F(FocusTest, TheRingIsDrawnAroundTheFocusOnTopOfEverything) {
  GameObject* page = MakePage("page");
  MakeButton("ok", page, 100, 1500);
  host.RunFrame();
  NullRenderer renderer{1080, 1920};
  renderer.SetRecording(true);
  UiRenderer(renderer).DrawFrame(host);
  const size_t without = renderer.Commands().size();

  Press(Key::Tab);
  UiRenderer(renderer).DrawFrame(host);
  const auto& with = renderer.Commands();
  ASSERT_GT(with.size(), without);
  // The button is (100, 1500, 300 x 120) y-up: (100, 300, 300 x 120) from the output's top.
  // The ring's bands lie just outside it, after everything else.
  bool above = false, left = false;
  for (size_t i = without; i < with.size(); ++i) {
    const Rect& r = with[i].rect;
    above = above || (r.yMax() <= 300 && r.y > 260 && r.x < 100 && r.xMax() > 400);
    left = left || (r.xMax() <= 100 && r.x > 60 && r.y < 300 && r.yMax() > 420);
  }
  EXPECT_TRUE(above && left) << "bands above and left of the button";

  Tap({1000, 100});  // the pointer: the ring goes
  UiRenderer(renderer).DrawFrame(host);
  EXPECT_EQ(renderer.Commands().size(), without);
}

TEST_F(FocusTest, EachLinkOfATextThatTakesClicksIsAStopAndReturnOpensIt) {
  GameObject* page = MakePage("page");
  MakeButton("close", page, 20, 1780, 100, 100);
  // Size 40: characters 20 wide. "Read the " is 9 characters, "terms or " 9 more.
  GameObject* label = Make("label", page, 100, 1000, 900, 100);
  auto* text = label->AddComponent<Text>();
  text->SetFontSize(40);
  text->SetText("Read the <link=\"terms\">terms</link> or <link=email>mail us</link>");
  auto* opener = label->AddComponent<LinkOpener>();
  GameObject* plain = Make("plain", page, 100, 800, 900, 100);  // links, but nothing takes their clicks
  plain->AddComponent<Text>()->SetText("<link=x>nowhere</link>");
  MakeButton("ok", page, 100, 300);
  host.RunFrame();

  EXPECT_EQ(TabOrder(), (std::vector<std::string>{"close", "label", "label", "ok"}));
  Press(Key::Tab);
  Press(Key::Tab);
  EXPECT_EQ(Focused(), "label#0");
  Press(Key::Return);
  Press(Key::Tab);
  EXPECT_EQ(Focused(), "label#1");
  Press(Key::Space);
  EXPECT_EQ(opener->opened, (std::vector<std::string>{"terms", "email"})) << "each link through a tap on it";
  Press(Key::Left);
  EXPECT_EQ(Focused(), "label#0") << "the arrows move between links of a line";

  // The ring goes round the link, not the whole text: the first link's line is 280..380 wide.
  NullRenderer renderer{1080, 1920};
  renderer.SetRecording(true);
  UiRenderer(renderer).DrawFrame(host);
  bool aroundLink = false;
  for (const auto& c : renderer.Commands())
    aroundLink = aroundLink || (c.rect.x > 240 && c.rect.x < 280 && c.rect.width > 100 && c.rect.width < 160);
  EXPECT_TRUE(aroundLink) << "a band as wide as the link, left of it";

  // Covered, a link is no stop.
  MakeImage("cover", nullptr, 0, 900, 1080, 300);
  host.RunFrame();
  EXPECT_EQ(TabOrder(), (std::vector<std::string>{"close", "ok"}));
}
