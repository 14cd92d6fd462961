#include "CoreFixture.h"
#include "core/Contracts/AdmobKeysConfigModel.h"
#include "core/UiPageController.h"

namespace Quillfen {
// The history needs nothing of a page beyond its identity.
class UiPage : public Engine::Behaviour {};
}  // namespace Quillfen

using Quillfen::UiPage;
using Quillfen::UiPageController;

namespace {
std::vector<Engine::Ref<UiPage>> MakePages(int n) {
  std::vector<Engine::Ref<UiPage>> pages;
  for (int i = 0; i < n; ++i) pages.emplace_back(Engine::GameObject::Create("page" + std::to_string(i))->AddComponent<UiPage>());
  return pages;
}
}  // namespace

TEST_F(CoreTest, HistoryGrowsToCapacityPlusOneThenCollapsesToTwo) {
  UiPageController controller(256);
  auto pages = MakePages(3);
  for (int i = 0; i < 257; ++i) controller.Show(pages[i % 2]);
  EXPECT_EQ(controller.Count(), 257u);
  Engine::Ref<UiPage> last = controller.History().back();
  controller.Show(pages[2]);
  ASSERT_EQ(controller.Count(), 2u);
  EXPECT_TRUE(controller.History()[0] == last);
  EXPECT_TRUE(UiPageController::ActiveNow() == pages[2]);
}

TEST_F(CoreTest, HideOnEmptyOrLastEntryRaises) {
  UiPageController controller(4);
  auto pages = MakePages(2);
  EXPECT_THROW(controller.Hide(), Engine::ArgumentOutOfRangeException);
  controller.Show(pages[0]);
  controller.Show(pages[1]);
  controller.Hide();
  EXPECT_TRUE(UiPageController::ActiveNow() == pages[0]);
  EXPECT_THROW(controller.Hide(), Engine::ArgumentOutOfRangeException);
  EXPECT_EQ(controller.Count(), 0u);
  EXPECT_TRUE(UiPageController::ActiveNow() == pages[0]);  // unchanged by the failing call
}

TEST_F(CoreTest, ConfigModelCloneIsIndependentAndToStringJoinsFields) {
  Quillfen::AdmobKeysConfigModel model;
  model.Version = "a";
  model.AppId = "b";
  model.BannerId = "c";
  model.InterstitialAdId = "d";
  model.RewardedAdId = "e";
  model.NativeAdId = "f";
  EXPECT_EQ(model.ToString(), "a b c d e f");
  auto clone = model.Clone();
  EXPECT_EQ(clone->ToString(), "a b c d e f");
  clone->BannerId = "z";
  EXPECT_EQ(model.BannerId, "c");
  Quillfen::AdmobKeysConfigModel empty;
  EXPECT_EQ(empty.ToString(), "     ");  // absent values leave their spaces
}
