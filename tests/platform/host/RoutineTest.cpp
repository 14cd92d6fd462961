#include <gtest/gtest.h>

#include "platform/host/Host.h"
#include "platform/host/Log.h"

using namespace Engine;

namespace {

class Runner : public Behaviour {
 public:
  std::vector<std::string> steps;
  Routine Waits(float seconds) {
    steps.push_back("start");
    co_await WaitForSeconds{seconds};
    steps.push_back("after");
  }
  Routine Frames(int n) {
    for (int i = 0; i < n; ++i) {
      steps.push_back("f" + std::to_string(i));
      co_await NextFrame{};
    }
  }
  Routine Throws() {
    co_await NextFrame{};
    throw InvalidOperationException("inside");
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  Host host;  // virtual clock, 1/60 s
  GameObject* go = GameObject::Create("r");
  Runner* r = go->AddComponent<Runner>();
};

}  // namespace

TEST_F(RoutineTest, FirstStepRunsInsideStart) {
  r->StartRoutine(r->Waits(1));
  EXPECT_EQ(r->steps, std::vector<std::string>{"start"});
}

TEST_F(RoutineTest, ZeroWaitResumesInALaterFrame) {
  host.RunFrame();
  r->StartRoutine(r->Waits(0));
  EXPECT_EQ(r->steps.size(), 1u);
  host.RunFrame();
  EXPECT_EQ(r->steps.size(), 2u);
}

TEST_F(RoutineTest, WaitEndsAtTheFirstFrameAtOrPastItsTime) {
  struct Case {
    float seconds;
    uint64_t frames;  // frames after the start until the routine resumes
  };
  // 1/30 s as a float is slightly more than two 1/60 s frames: it takes a third.
  for (Case c : {Case{0.5f, 30}, Case{1.0f / 30.0f, 3}, Case{0.1f, 7}, Case{1.0f, 60}}) {
    Host h;
    GameObject* o = GameObject::Create("o");
    auto* run = o->AddComponent<Runner>();
    run->StartRoutine(run->Waits(c.seconds));
    uint64_t frames = 0;
    while (run->steps.size() < 2 && frames < 1000) {
      h.RunFrame();
      ++frames;
    }
    EXPECT_EQ(frames, c.frames) << "wait of " << c.seconds;
  }
}

TEST_F(RoutineTest, DeactivationAndDestructionStopRoutines) {
  r->StartRoutine(r->Frames(100));
  host.RunFrames(2);
  EXPECT_EQ(r->steps.size(), 3u);
  go->SetActive(false);
  go->SetActive(true);
  host.RunFrames(5);
  EXPECT_EQ(r->steps.size(), 3u);
  r->StartRoutine(r->Frames(100));
  host.DestroyImmediate(go);
  host.RunFrames(3);
  EXPECT_EQ(host.RoutineCount(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsReportedNotRun) {
  LogCapture log;
  go->SetActive(false);
  RoutineHandle h = r->StartRoutine(r->Waits(1));
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(r->steps.empty());
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("inactive"));
}

TEST_F(RoutineTest, StopRoutineStopsOnlyThatOne) {
  RoutineHandle a = r->StartRoutine(r->Frames(100));
  RoutineHandle b = r->StartRoutine(r->Frames(100));
  r->StopRoutine(a);
  EXPECT_FALSE(a.IsRunning());
  EXPECT_TRUE(b.IsRunning());
  host.RunFrame();
  EXPECT_EQ(r->steps.size(), 3u);  // f0 f0 f1
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineAndIsLogged) {
  LogCapture log;
  RoutineHandle h = r->StartRoutine(r->Throws());
  host.RunFrames(2);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(log.Contains("InvalidOperationException in r (")) << "names the object";
  EXPECT_TRUE(log.Contains("Runner).routine: inside")) << "names the component, hook and message";
}
