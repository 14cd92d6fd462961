// The animated status text: the dot cycle, restarts, and the phrase lookup at each start.
#include <string>
#include <vector>

#include "LoaderFixture.h"
#include "platform/phrases/PhraseTable.h"
#include "platform/widgets/Text.h"
#include "navigation/LoadingTextAnimator.h"

namespace {

class LoadingTextAnimatorTest : public LoaderTest {
 protected:
  LoadingTextAnimatorTest() {
    auto& table = Engine::PhraseTable::Shared();
    table.SetSettings({.rememberLanguage = false, .startInDeviceLanguage = false});
    EXPECT_TRUE(table.LoadText("key,English,Russian,Indonesian\nsaving,Saving,Сохранение,Menyimpan\n", "phrases.csv"));
    table.SetCurrentLanguage("English");
  }

  void Make(const std::string& key, float delay, bool active = true) {
    Load(R"({"name": "status", "active": )" + std::string(active ? "true" : "false") +
         R"(, "components": [{"type": "Text"}, {"type": "LoadingTextAnimator", "localizationKey": ")" + key +
         R"(", "delay": )" + std::to_string(delay) + "}]}");
    label = Get<Engine::Text>("status");
    animator = Get<Quillfen::LoadingTextAnimator>("status");
  }
  // The label after each of `frames` frames.
  std::vector<std::string> Frames(int frames) {
    std::vector<std::string> seen;
    for (int i = 0; i < frames; ++i) {
      host.RunFrame();
      seen.push_back(label->text());
    }
    return seen;
  }
  std::string After(double seconds) {
    host.RunFor(seconds);
    return label->text();
  }

  Engine::Text* label = nullptr;
  Quillfen::LoadingTextAnimator* animator = nullptr;
};

TEST_F(LoadingTextAnimatorTest, AFreshAnimationCyclesThroughFourStatesPerDelay) {
  Make("saving", 1);
  animator->StartTextAnimation();
  std::vector<std::string> seen{label->text()};
  for (int i = 0; i < 5; ++i) seen.push_back(After(1.0));
  EXPECT_EQ(seen, (std::vector<std::string>{"Saving.", "Saving..", "Saving...", "Saving", "Saving.", "Saving.."}));
  EXPECT_EQ(After(0.5), "Saving..");
}

TEST_F(LoadingTextAnimatorTest, StartingTwiceRunsOneRoutineAndTakesTheNextState) {
  Make("saving", 1);
  size_t before = host.RoutineCount();
  animator->StartTextAnimation();
  animator->StartTextAnimation();
  EXPECT_EQ(label->text(), "Saving..");
  EXPECT_EQ(After(1.0), "Saving...");
  EXPECT_EQ(After(1.0), "Saving");
  host.RunFrame();
  EXPECT_LE(host.RoutineCount(), before + 1);
}

TEST_F(LoadingTextAnimatorTest, StopKeepsTheTextAndARestartContinuesTheCycle) {
  Make("saving", 1);
  animator->StartTextAnimation();
  After(2.0);
  ASSERT_EQ(label->text(), "Saving...");
  animator->StopTextAnimation();
  EXPECT_EQ(After(3.0), "Saving...");
  animator->StartTextAnimation();
  EXPECT_EQ(label->text(), "Saving");
  animator->StopTextAnimation();
  animator->StopTextAnimation();
  EXPECT_EQ(After(2.0), "Saving");
}

TEST_F(LoadingTextAnimatorTest, ADelayOfZeroUpdatesOncePerFrame) {
  Make("saving", 0);
  animator->StartTextAnimation();
  EXPECT_EQ(Frames(5), (std::vector<std::string>{"Saving..", "Saving...", "Saving", "Saving.", "Saving.."}));
}

TEST_F(LoadingTextAnimatorTest, ThePhraseIsLookedUpAtEachStartOnly) {
  Make("saving", 1);
  animator->StartTextAnimation();
  Engine::PhraseTable::Shared().SetCurrentLanguage("Indonesian");
  EXPECT_EQ(After(1.0), "Saving..");
  animator->StartTextAnimation();
  EXPECT_EQ(label->text(), "Menyimpan...");
}

TEST_F(LoadingTextAnimatorTest, AnUnknownPhraseKeepsThePreviousText) {
  Make("no_such_phrase", 1);
  animator->StartTextAnimation();
  EXPECT_EQ(label->text(), ".");
}

TEST_F(LoadingTextAnimatorTest, StartingOnAnInactiveObjectIsReportedNotFatal) {
  Make("saving", 1, false);
  ASSERT_NE(animator, nullptr);
  Engine::LogCapture errors;
  animator->StartTextAnimation();
  EXPECT_EQ(errors.Count(Engine::LogLevel::Error), 1);
  animator->StopTextAnimation();
  Find("status")->SetActive(true);
  animator->StartTextAnimation();
  EXPECT_EQ(label->text(), "Saving.");
}

}  // namespace
