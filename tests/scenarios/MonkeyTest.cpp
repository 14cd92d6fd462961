// The seeded monkeys: the app's own scene, run headless against each test ad profile, takes a few
// thousand random inputs (taps on whatever can be tapped, back presses, two-finger taps, pauses
// of all lengths; or, for the keyboard monkey, random keys: Tab, the arrows, Return and space
// also mid-transition and over ads, the scroll keys, Escape, with now and then a tap) and must
// stay usable throughout. It fails, naming the seed and the step, on:
//   - an error line in the log;
//   - more than one full screen up at once, for longer than a transition;
//   - an overlay (saving, install notice, watch-ad) left up without the screen it belongs to,
//     or a saving popup that never ends;
//   - no screen up at all, or a screen in front that takes no input, for longer than a
//     transition (a user could not get out);
//   - (keyboard) a focus ring shown on a control that a key cannot use: covered, on a page
//     behind, off the screen or not interactable; or no ring for long while keys are pressed
//     and a screen that takes input is in front.
//
// QF_MONKEY_SEED picks another seed, QF_MONKEY_STEPS another number of steps per profile:
//   QF_MONKEY_SEED=7 QF_MONKEY_STEPS=50000 build/tests/scenarios/test_monkey
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppRuntime.h"
#include "core/AppCore.h"
#include "mods/MinecraftPlugin.h"
#include "platform/adsdk/testnetwork/TestAdScreen.h"
#include "platform/host/Application.h"
#include "platform/host/Log.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/FocusNavigator.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/InputGroup.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Selectable.h"
#include "ui/UiPage.h"

namespace {

namespace fs = std::filesystem;
using Quillfen::UiPage;

constexpr unsigned kDefaultSeed = 20261224;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kDefaultSteps = 600;  // sanitized builds run several times slower
#else
constexpr int kDefaultSteps = 2500;
#endif
// Longest a page change may take (an exit, then an entrance) before a state counts as stuck.
constexpr double kTransition = 1.0;
constexpr double kLongestSaving = 10.0;

unsigned long EnvNumber(const char* name, unsigned long fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  return std::strtoul(text, nullptr, 10);
}

bool IsOpaque(const UiPage* page) {
  const auto* image = page->GetComponent<Engine::Image>();
  return image && image->color().a >= 0.99f;
}

// Keeps the time since a condition began to hold; Update() returns 0 while it does not.
class Held {
 public:
  double Update(bool holds, double now) {
    if (!holds) {
      since_ = -1;
      return 0;
    }
    if (since_ < 0) since_ = now;
    return now - since_;
  }

 private:
  double since_ = -1;
};

class Monkey {
 public:
  Monkey(Engine::Host& host, unsigned seed, bool keyboard) : host_(host), random_(seed), keyboard_(keyboard) {
    host_.ForEachObject([this](Engine::GameObject* go) {
      if (auto* page = go->GetComponent<UiPage>()) pages_.push_back(Engine::Ref<UiPage>(page));
    });
  }

  // One random input and the frames after it; returns the first fault seen, or empty.
  std::string Step() {
    if (keyboard_) return KeyStep();
    int roll = Uniform(0, 99);
    // Over a full-screen ad the only target is its close button; mostly let it play, so that
    // rewarded videos end with their reward and the flows behind them get their turn.
    if (roll < 72 && Engine::TestAdScreen::Current() && Uniform(0, 4) != 0) return Frames(Uniform(30, 120));
    if (roll < 62) Tap(false);
    else if (roll < 72) Tap(true);
    else if (roll < 84) Back();
    else if (roll < 94) return Frames(Uniform(1, 40));
    else return Frames(Uniform(60, 420));  // long enough for a loading screen or a rewarded video
    return Frames(Uniform(0, 1) ? 1 : Uniform(2, 30));
  }

  const std::deque<std::string>& Recent() const { return recent_; }
  // The screens that were up at some point, for the run's summary.
  std::string Seen() const {
    std::string names;
    for (const auto& name : seen_) names += " " + name;
    return names;
  }

 private:
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

  void Note(std::string action) {
    recent_.push_back(fmt(Engine::Time::time()) + " " + std::move(action));
    if (recent_.size() > 25) recent_.pop_front();
  }
  static std::string fmt(double t) {
    std::ostringstream s;
    s.precision(3);
    s << std::fixed << "[" << t << "]";
    return s.str();
  }

  void Tap(bool twoFingers) {
    auto& events = Engine::EventSystem::For(host_);
    std::vector<Engine::GameObject*> candidates;
    host_.ForEachObject([&](Engine::GameObject* go) {
      if (go->activeInHierarchy() && go->GetComponent<Engine::Selectable>() && events.CheckTap(go).ok)
        candidates.push_back(go);
    });
    if (candidates.empty()) {
      Note("nothing to tap");
      return;
    }
    Engine::GameObject* target = candidates[static_cast<size_t>(Uniform(0, static_cast<int>(candidates.size()) - 1))];
    if (twoFingers) events.SetExtraFingers(1);
    events.TapObject(target);
    Note(std::string(twoFingers ? "two-finger tap " : "tap ") + target->Path());
    if (twoFingers) {
      host_.RunFrame();
      events.SetExtraFingers(0);
    }
  }

  void Back() {
    Engine::EventSystem::For(host_).BackKey();
    Note("back");
  }

  std::string KeyStep() {
    using Engine::Key;
    int roll = Uniform(0, 99);
    // Over a full-screen ad, as with taps: mostly let it play; Return then closes it.
    if (roll < 60 && Engine::TestAdScreen::Current() && Uniform(0, 3) != 0) return Frames(Uniform(30, 120));
    Engine::KeyPress key;
    if (roll < 18) key = {Key::Tab, false};
    else if (roll < 24) key = {Key::Tab, true};
    else if (roll < 46) key = {Key::Return, false};
    else if (roll < 50) key = {Key::Space, false};
    else if (roll < 66) key = {static_cast<Key>(static_cast<int>(Key::Up) + Uniform(0, 3)), false};
    else if (roll < 74) key = {static_cast<Key>(static_cast<int>(Key::Home) + Uniform(0, 3)), false};
    else if (roll < 83) key = {Key::Escape, false};
    else if (roll < 87) {
      Tap(false);  // the pointer now and then: the ring hides until the next key
      return Frames(Uniform(1, 10));
    } else if (roll < 95) {
      return Frames(Uniform(1, 40));
    } else {
      return Frames(Uniform(60, 420));
    }
    Engine::EventSystem::For(host_).KeyDown(key);
    keyUsed_ = true;
    Note("key " + Engine::KeyName(key));
    // Often the next key comes within a transition.
    return Frames(Uniform(0, 1) ? 1 : Uniform(2, 30));
  }

  // What the focus ring shows must be usable by a key now.
  std::string CheckFocus(double now, bool inputTaken) {
    const Engine::FocusNavigator* focus = Engine::FocusNavigator::Find(host_);
    if (!focus) return {};
    if (focus->RingVisible()) {
      const Engine::FocusStop stop = focus->Focused();
      if (!focus->CanFocus(stop)) return "the focus ring is on " + stop.object()->Path() + ", which a key cannot use now";
    }
    // Keys pressed, a screen in front that takes input and has controls: the ring must be there.
    const bool ringMissing = focus->KeyboardInUse() && !focus->RingVisible() && inputTaken &&
                             !focus->Candidates().empty();
    if (noRing_.Update(ringMissing, now) > 2 * kTransition) return "keys are in use but no control has the focus";
    return {};
  }

  std::string Frames(int count) {
    if (count > 1) Note("frames " + std::to_string(count));
    for (int i = 0; i < count; ++i) {
      host_.RunFrame();
      if (std::string fault = Check(); !fault.empty()) return fault;
    }
    return {};
  }

  std::string Check() {
    double now = Engine::Time::time();
    bool adUp = Engine::TestAdScreen::Current() != nullptr;
    std::vector<std::string> screens;
    UiPage* saving = nullptr;
    UiPage* mainMenu = nullptr;
    UiPage* watchAd = nullptr;
    std::vector<UiPage*> overlays;
    int activePages = 0;
    for (const auto& ref : pages_) {
      UiPage* page = ref.Get();
      if (!page) continue;
      const std::string& name = page->gameObject()->name();
      if (name == "mainMenuScreen") mainMenu = page;
      if (!page->gameObject()->activeInHierarchy()) continue;
      ++activePages;
      seen_.insert(name);
      if (IsOpaque(page)) screens.push_back(name);
      if (name == "savingScreen") saving = page;
      if (name == "watchAdPopup") watchAd = page;
      if (name == "savingScreen" || name == "installMinecraftPopup") overlays.push_back(page);
    }
    if (two_.Update(screens.size() > 1, now) > kTransition) {
      std::string names;
      for (const auto& s : screens) names += " " + s;
      return "more than one screen up:" + names;
    }
    // One timer for all overlays: a healthy one must not reset the time of a dead one.
    UiPage* deadOverlay = nullptr;
    for (UiPage* overlay : overlays) {
      UiPage* below = overlay->BackTarget();
      if (!below || !below->gameObject()->activeInHierarchy()) deadOverlay = overlay;
    }
    if (dead_.Update(deadOverlay != nullptr, now) > kTransition)
      return deadOverlay->gameObject()->name() + " is up without the screen it was shown over";
    if (watchAdDead_.Update(watchAd && !(mainMenu && mainMenu->gameObject()->activeInHierarchy()), now) > kTransition)
      return "the watch-ad popup is up without the main menu";
    if (savingLong_.Update(saving != nullptr, now) > kLongestSaving) return "the saving popup never ends";
    bool loading = false;
    for (Engine::GameObject* go : host_.FindByPath("loadingScreen", false)) loading = loading || go->activeInHierarchy();
    if (empty_.Update(activePages == 0 && !adUp && !loading && now > 2, now) > kTransition) return "no screen is up";
    // The page hit at the centre of the screen must take input once its transition is over.
    Engine::EventSystem::Hit hit = Engine::EventSystem::For(host_).Raycast(
        {static_cast<float>(Engine::Screen::width()) / 2, static_cast<float>(Engine::Screen::height()) / 2});
    const UiPage* front = nullptr;
    for (const auto& ref : pages_)
      if (UiPage* page = ref.Get(); page && hit.object && hit.object->IsWithin(page->gameObject()) &&
                                     (!front || page->gameObject()->IsWithin(front->gameObject())))
        front = page;
    auto* group = front ? front->GetComponent<Engine::InputGroup>() : nullptr;
    if (blocked_.Update(group && !group->interactable(), now) > 3 * kTransition)
      return front->gameObject()->name() + " is in front and takes no input";
    if (keyboard_ && keyUsed_) return CheckFocus(now, (front && group && group->interactable()) || adUp);
    return {};
  }

  Engine::Host& host_;
  std::mt19937 random_;
  std::vector<Engine::Ref<UiPage>> pages_;
  std::deque<std::string> recent_;
  std::set<std::string> seen_;
  Held two_, dead_, watchAdDead_, savingLong_, empty_, blocked_, noRing_;
  bool keyboard_ = false;
  bool keyUsed_ = false;
};

// One run of a monkey on an ad profile; "PROFILE-nogame": that profile on a machine without the
// game. Fails the test with the seed, the step and the last inputs.
void RunMonkey(const std::string& param, bool keyboard) {
  std::string profile = param;
  const bool withGame = profile.find("-nogame") == std::string::npos;
  if (!withGame) profile.erase(profile.find("-nogame"));
  const unsigned seed = static_cast<unsigned>(EnvNumber("QF_MONKEY_SEED", kDefaultSeed));
  const int steps = static_cast<int>(EnvNumber("QF_MONKEY_STEPS", kDefaultSteps));
  std::cout << (keyboard ? "keyboard " : "") << "monkey: profile " << profile << (withGame ? "" : " without the game") << ", seed " << seed << ", " << steps
            << " steps (QF_MONKEY_SEED and QF_MONKEY_STEPS pick others)" << std::endl;

  fs::path root = fs::path(testing::TempDir()) /
                  ("qf-monkey-" + param + (keyboard ? "-keys-" : "-") + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "game");
  if (withGame) fs::create_directories(root / "game" / "com.mojang");
  CommandLine options = ParseCommandLine({"--headless", "--script", "-", "--ads", profile, "--data-dir",
                                          (root / "data").string(), "--game-dir", (root / "game" / "com.mojang").string(),
                                          "--log-level", "warning"});
  options.assetsDir = QF_BINARY_DIR "/assets";

  Engine::LogCapture log;
  std::ostringstream out;
  std::string failure;
  int failedStep = -1;
  std::deque<std::string> recent;
  std::string seen;
  {
    AppRuntime app(options, out);
    app.LoadScene();
    Monkey monkey(app.host(), seed, keyboard);
    for (int step = 0; step < steps && failure.empty(); ++step) {
      failure = monkey.Step();
      for (const auto& record : log.Records())
        if (record.level == Engine::LogLevel::Error && failure.empty()) failure = "error in the log: " + record.message;
      log.Clear();
      if (!failure.empty()) {
        failedStep = step;
        recent = monkey.Recent();
      }
    }
    seen = monkey.Seen();
  }
  std::cout << "monkey: screens seen:" << seen << std::endl;
  std::error_code ec;
  fs::remove_all(root, ec);

  if (!failure.empty()) {
    std::string trail;
    for (const auto& line : recent) trail += "\n  " + line;
    FAIL() << (keyboard ? "keyboard, " : "") << "profile " << param << ", seed " << seed << ", step " << failedStep << ": " << failure
           << "\nlast inputs:" << trail;
  }
}

class MonkeyTest : public ::testing::TestWithParam<const char*> {};
TEST_P(MonkeyTest, RandomInputLeavesTheAppUsable) { RunMonkey(GetParam(), false); }

class KeyboardMonkeyTest : public ::testing::TestWithParam<const char*> {};
TEST_P(KeyboardMonkeyTest, RandomKeysLeaveTheAppUsable) { RunMonkey(GetParam(), true); }

std::string ProfileName(const ::testing::TestParamInfo<const char*>& p) {
  std::string name = p.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}
INSTANTIATE_TEST_SUITE_P(Profiles, MonkeyTest, ::testing::Values("fill", "nofill", "slow", "offline", "nofill-nogame"),
                         ProfileName);
INSTANTIATE_TEST_SUITE_P(Profiles, KeyboardMonkeyTest, ::testing::Values("fill", "nofill", "slow", "offline", "nofill-nogame"),
                         ProfileName);

}  // namespace
