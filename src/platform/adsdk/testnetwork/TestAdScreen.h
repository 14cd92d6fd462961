// What the test network draws: a full-screen test ad (a canvas above everything with a
// background, the text "Test ad", a countdown for a rewarded one, and a close button) and a
// banner strip at the bottom of the screen. Built at run time from our own widgets; headless
// scripts close an ad with `tap TestAd/closeButton`. Main thread only.
//
//   TestAdScreen::Open({.title = "Test ad", .onClosed = [](bool) { ... }});
//   if (TestAdScreen* ad = TestAdScreen::Current()) ad->Close();
#pragma once

#include <functional>
#include <string>

#include "platform/host/Component.h"

namespace Engine {

class Text;

class TestAdScreen : public Behaviour {
 public:
  struct Options {
    std::string title = "Test ad";
    bool rewarded = false;
    float rewardSeconds = 5;     // rewarded only
    float autoCloseSeconds = 0;  // 0: stays until closed
    std::function<void()> onReward;
    // Runs once, when the ad closes; the argument says whether the reward was granted.
    std::function<void(bool rewardGranted)> onClosed;
  };

  // A new full-screen ad object named "TestAd", shown at once.
  static TestAdScreen* Open(Options options);
  // The full-screen ad on the current host's screen (the latest one), or null.
  static TestAdScreen* Current();
  // A strip at the bottom of the screen named `name` with `label` on it.
  static GameObject* OpenBannerStrip(const std::string& name, const std::string& label);

  // What the close button does.
  void Close();
  bool RewardGranted() const { return rewardGranted_; }

 protected:
  void OnFrame() override;

 private:
  // Grants the reward and closes the ad when their times come, and turns the countdown once a
  // second: a timed routine, so the frames between cost nothing where the loop may sleep.
  Routine Count();
  // The clock time at which the countdown next changes or the ad closes by itself; infinity
  // when neither is to come.
  double NextChange() const;
  void GrantReward();

  Options options_;
  Text* countdown_ = nullptr;
  double openedAt_ = 0;
  bool rewardGranted_ = false;
  bool closed_ = false;
};

}  // namespace Engine
