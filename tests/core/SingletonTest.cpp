#include "CoreFixture.h"
#include "core/SingletonBase.h"

namespace {
int createdTail = 0;
class Alpha : public SingletonBase<Alpha> {
 protected:
  void OnCreate() override {
    SingletonBase<Alpha>::OnCreate();
    ++createdTail;  // runs on duplicates too
  }
};
class Beta : public SingletonBase<Beta> {};
}  // namespace

TEST_F(CoreTest, SecondSingletonIsDestroyedAtEndOfFrameAndFirstStays) {
  createdTail = 0;
  auto* first = Engine::GameObject::Create("a1")->AddComponent<Alpha>();
  Engine::GameObject* dupObject = Engine::GameObject::Create("a2");
  dupObject->AddComponent<Alpha>();
  Engine::Ref<Engine::GameObject> dup(dupObject);
  EXPECT_EQ(createdTail, 2);
  EXPECT_TRUE(dup);
  host.RunFrame();
  EXPECT_FALSE(dup);
  EXPECT_EQ(Alpha::Instance(), first);
  EXPECT_TRUE(host.SurvivesLoads(first->gameObject()));
}

TEST_F(CoreTest, SingletonTypesKeepSeparateInstancesAndADestroyedOneIsReplaced) {
  auto* a = Engine::GameObject::Create("a")->AddComponent<Alpha>();
  auto* b = Engine::GameObject::Create("b")->AddComponent<Beta>();
  EXPECT_EQ(Alpha::Instance(), a);
  EXPECT_EQ(Beta::Instance(), b);
  host.DestroyImmediate(a->gameObject());
  EXPECT_EQ(Alpha::Instance(), nullptr);
  auto* again = Engine::GameObject::Create("a3")->AddComponent<Alpha>();
  EXPECT_EQ(Alpha::Instance(), again);
}

TEST_F(CoreTest, DontDestroyOnLoadKeepsItsObject) {
  Engine::GameObject* go = Engine::GameObject::Create("keep");
  go->AddComponent<::DontDestroyOnLoad>();
  Engine::Ref<Engine::GameObject> ref(go);
  host.UnloadScene();
  EXPECT_TRUE(ref);
}
