// Taps through the event system, as a headless script's `tap TestAd/closeButton` does.
#include "platform/adsdk/AdKit.h"
#include "platform/adsdk/InterstitialAd.h"
#include "platform/adsdk/testnetwork/TestAdNetwork.h"
#include "platform/adsdk/testnetwork/TestAdScreen.h"
#include "platform/widgets/Button.h"
#include "widgets/UiTestSupport.h"

namespace {

class AdTapTest : public Engine::Testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Engine::TestAdNetwork::InstallOn(host);
  }
  Engine::Vector2 CentreOf(const char* path) {
    auto found = host.FindByPath(path);
    EXPECT_EQ(found.size(), 1u) << path;
    Engine::Rect r = Engine::RectTransform::Of(found.at(0))->ScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
};

TEST_F(AdTapTest, TheCloseButtonClosesTheAdAndTheAdCoversWhatIsBelow) {
  int below = 0;
  Engine::GameObject* under = MakeImage("under", nullptr, 0, 0, 1080, 1920);
  under->AddComponent<Engine::Button>()->onClick.AddListener([&] { ++below; });

  auto ad = Engine::InterstitialAd::Create("unit");
  int closed = 0;
  ad->OnAdClosed.Add([&] { Engine::AdKit::RunOnMainThread([&] { ++closed; }); });
  ad->Load(Engine::AdRequest());
  host.RunFor(1.5);
  ad->Show();
  host.RunFrame();

  Tap(CentreOf("TestAd/label"));
  EXPECT_EQ(below, 0) << "the ad takes the taps";
  EXPECT_NE(Engine::TestAdScreen::Current(), nullptr);

  Tap(CentreOf("TestAd/closeButton"));
  host.RunFrames(2);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(Engine::TestAdScreen::Current(), nullptr);
  Tap({540, 960});
  EXPECT_EQ(below, 1) << "gone from the screen";
}

}  // namespace
