#include "UiAppTest.h"

#include "platform/host/Input.h"

using Quillfen::UiPage;
using Quillfen::UiPageController;

namespace {

// Page a slides its panel out and in (0.4 s); pages b and c have no animation. a starts shown
// (recorded at its first frame); b and c hide themselves at theirs. c can go back by key and
// has content with a scrollbar.
const char* kPages = R"(
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "a", "components": [{"type": "UiPage", "deactivateIsStart": false},
        {"type": "BasePopup", "withAnimation": true, "animationElements": ["a/slide"]}],
     "children": [
       {"name": "panel", "components": [{"type": "Image"}]},
       {"name": "slide", "components": [{"type": "AnimationPositionElement", "target": "a/panel",
          "animationElementModel": {"duration": 0.4, "startValue": [-1080, 0, 0], "endValue": [0, 0, 0]}}]}]},
    {"name": "b", "components": [{"type": "UiPage"}]},
    {"name": "c", "components": [{"type": "UiPage", "hideIsByEscape": true, "content": "c/content"}],
     "children": [
       {"name": "content", "components": [{"type": "ContentToUp", "scrollbar": "c/bar", "valueBasePosition": 1}]},
       {"name": "bar", "components": [{"type": "Image"}, {"type": "Scrollbar"}]}]}
  ]})";

}  // namespace

class PageTest : public UiAppTest {
 protected:
  void SetUp() override {
    Load(kPages);
    host.RunFrame();
    a = Get<UiPage>("a");
    b = Get<UiPage>("b");
    c = Get<UiPage>("c");
  }
  bool Active(UiPage* p) { return p->gameObject()->activeSelf(); }
  Engine::Ref<UiPage> Now() { return UiPageController::ActiveNow(); }
  UiPage *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(PageTest, FirstFrameHidesOrRecordsEachPage) {
  EXPECT_TRUE(Active(a));
  EXPECT_FALSE(Active(b));
  EXPECT_FALSE(Active(c));
  EXPECT_TRUE(Now() == a);
}

TEST_F(PageTest, LeavingAnAnimatedPageShowsTheNextOnlyAfterItsExit) {
  b->ShowThis(false);
  EXPECT_FALSE(Active(b));
  EXPECT_TRUE(Active(a));
  host.RunFor(0.3);
  EXPECT_FALSE(Active(b));
  host.RunFor(0.2);
  EXPECT_TRUE(Active(b));
  EXPECT_FALSE(Active(a));
  EXPECT_EQ(b->BackTarget(), a);
  EXPECT_TRUE(Now() == b);
  // From a page without animation the next one shows within the call.
  c->ShowThis(false);
  EXPECT_TRUE(Active(c));
  EXPECT_FALSE(Active(b));
}

TEST_F(PageTest, ShowingOverAPageKeepsItAndBackReturnsToIt) {
  auto* controller = dynamic_cast<UiPageController*>(
      Packages::ServiceLocator::ServiceLocatorManager::Instance().Resolve<Quillfen::IUiPageController>().Get());
  size_t before = controller->Count();
  b->ShowThis(true);
  EXPECT_TRUE(Active(a));
  EXPECT_TRUE(Active(b));
  EXPECT_EQ(b->BackTarget(), a);
  b->Back();
  EXPECT_FALSE(Active(b));
  EXPECT_TRUE(Active(a));
  EXPECT_TRUE(Now() == a);
  EXPECT_EQ(controller->Count(), before + 2);  // Back appends; it never removes
  EXPECT_EQ(LocalPosition("a/panel").x, -1080) << "a's entrance plays again";
}

TEST_F(PageTest, ShowingTheActivePageAgainReplaysItWithoutHidingIt) {
  a->ShowThis(false);
  EXPECT_TRUE(Active(a));
  host.RunFor(0.5);  // its exit, then its entrance from the start
  EXPECT_TRUE(Active(a));
  EXPECT_EQ(a->BackTarget(), nullptr);
  EXPECT_TRUE(Now() == a);
}

TEST_F(PageTest, BackKeyGoesBackOnlyWhereAllowedAndWithATarget) {
  c->ShowThis(true);
  b->ShowThis(true);  // b: no hideIsByEscape
  Engine::EventSystem::For(host).BackKey();
  host.RunFrame();
  EXPECT_TRUE(Active(b));
  EXPECT_FALSE(Active(c)) << "c went back to a";
  EXPECT_TRUE(Active(a));
  // With no back target the key does nothing.
  c->ShowThisDirectly();
  Engine::EventSystem::For(host).BackKey();
  host.RunFrame();
  EXPECT_TRUE(Active(a));
}

TEST_F(PageTest, DirectShowAndHideLeaveTheHistoryAlone) {
  auto before = Now();
  b->ShowThisDirectly();
  EXPECT_TRUE(Active(b));
  b->HideThis();
  EXPECT_FALSE(Active(b));
  EXPECT_TRUE(Now() == before);
}

TEST_F(PageTest, ContentScrollsBackToItsStartEachTimeThePageShows) {
  c->ShowThis(true);
  auto* bar = Get<Engine::Scrollbar>("c/bar");
  bar->SetValue(0.2f);
  c->Back();
  c->ShowThis(true);
  EXPECT_FLOAT_EQ(bar->value(), 1);
}

TEST_F(PageTest, LeavingWithNoActivePageIsANullReference) {
  Packages::ServiceLocator::ServiceLocatorManager::Instance().Register<Quillfen::IUiPageController>(
      std::make_shared<UiPageController>(4));
  // ActiveNow is shared by every controller; a destroyed page reads as none.
  host.DestroyImmediate(a->gameObject());
  EXPECT_THROW(b->ShowThis(false), Engine::NullReferenceException);
}
