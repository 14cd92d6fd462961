#include "CoreFixture.h"
#include "core/DoWithDelayUtil.h"

namespace {
class Parent : public Engine::Behaviour {};
}  // namespace

TEST_F(CoreTest, ZeroDelayRunsInALaterFrameNeverInsideTheCall) {
  int calls = 0;
  DoWithDelayUtil::DoWithDelay(0, [&] { ++calls; });
  EXPECT_EQ(calls, 0);
  host.RunFrame();
  EXPECT_EQ(calls, 1);
  host.RunFrames(5);
  EXPECT_EQ(calls, 1);
}

TEST_F(CoreTest, NullCallbackWaitsAndEndsQuietly) {
  DoWithDelayUtil::DoWithDelay(0.1f, nullptr);
  host.RunFor(0.5);
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
  EXPECT_EQ(host.RoutineCount(), 0u);
}

TEST_F(CoreTest, ComponentDelayDiesWithItsParentSharedOneDoesNot) {
  Engine::GameObject* go = Engine::GameObject::Create("p");
  auto* parent = go->AddComponent<Parent>();
  bool own = false, shared = false;
  ExtensionMethods::DoWithDelay(parent, 0.2f, [&] { own = true; });
  DoWithDelayUtil::DoWithDelay(0.2f, [&] { shared = true; });
  host.RunFrame();
  go->SetActive(false);
  host.RunFor(1);
  EXPECT_FALSE(own);
  EXPECT_TRUE(shared);
}

TEST_F(CoreTest, DestroyedWorkerDropsItsCallbacksAndIsMadeAgain) {
  bool first = false, second = false;
  DoWithDelayUtil::DoWithDelay(0.2f, [&] { first = true; });
  auto workers = host.FindByPath("DoWithDelayGO");
  ASSERT_EQ(workers.size(), 1u);
  host.DestroyImmediate(workers[0]);
  DoWithDelayUtil::DoWithDelay(0.2f, [&] { second = true; });
  host.RunFor(1);
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  EXPECT_EQ(host.FindByPath("DoWithDelayGO").size(), 1u);
}

TEST_F(CoreTest, SeveralDelaysOnTheWorkerRunIndependentlyInTimeOrder) {
  std::vector<int> order;
  DoWithDelayUtil::DoWithDelay(0.3f, [&] { order.push_back(3); });
  DoWithDelayUtil::DoWithDelay(0.1f, [&] { order.push_back(1); });
  DoWithDelayUtil::DoWithDelay(0.2f, [&] { order.push_back(2); });
  host.RunFor(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(host.FindByPath("DoWithDelayGO").size(), 1u);
}
