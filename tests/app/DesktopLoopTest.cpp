// The window loop on SDL's dummy video driver: once nothing moves it runs no frames, a post from
// another thread wakes it at once, and window events reach the UI where the user made them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <SDL.h>

#include "app/AppRuntime.h"
#include "app/DesktopLoop.h"
#include "app/ScriptRunner.h"
#include "platform/adsdk/testnetwork/TestAdScreen.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/widgets/FocusNavigator.h"
#include "platform/widgets/Selectable.h"
#include "platform/widgets/RectTransform.h"

namespace {

using Steady = std::chrono::steady_clock;

// SDL_VIDEODRIVER=dummy for one test, put back as it was after it.
class DummyVideo {
 public:
  DummyVideo() : had_(std::getenv("SDL_VIDEODRIVER") != nullptr), saved_(had_ ? std::getenv("SDL_VIDEODRIVER") : "") {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  }
  ~DummyVideo() {
    if (had_) setenv("SDL_VIDEODRIVER", saved_.c_str(), 1);
    else unsetenv("SDL_VIDEODRIVER");
  }

 private:
  bool had_;
  std::string saved_;
};

// A fresh data folder: the window's place from an earlier run would open the window elsewhere.
CommandLine OptionsFor(const std::string& name, const std::string& scene) {
  std::filesystem::remove_all(testing::TempDir() + name + "-data");
  CommandLine options = ParseCommandLine({"--data-dir", testing::TempDir() + name + "-data", "--game-dir",
                                          testing::TempDir() + name + "-game", "--scene", scene});
  options.assetsDir = QF_BINARY_DIR "/assets";
  return options;
}

// The loop's one window (the dummy driver numbers its windows from one).
SDL_Window* TheWindow() {
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  return nullptr;
}

void Push(SDL_Event e) { SDL_PushEvent(&e); }

TEST(DesktopLoop, IdlesWithoutFramesAndAPostFromAnotherThreadWakesIt) {
  const char* old = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = old ? old : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  CommandLine options = ParseCommandLine({"--data-dir", testing::TempDir() + "qf-desktop-loop-data", "--game-dir",
                                          testing::TempDir() + "qf-desktop-loop-game", "--scene",
                                          QF_SOURCE_DIR "/tests/fixtures/scenes/example.json"});
  options.assetsDir = QF_BINARY_DIR "/assets";
  std::ostringstream out;

  std::atomic<long> frames{0};
  std::atomic<long> idleFrames{-1};
  std::atomic<bool> posted{false};
  Steady::time_point postedAt, ranAt;
  int status = -1;
  {
    AppRuntime app(options, out);
    Engine::Host& host = app.host();
    std::thread watcher([&] {
      auto sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
      // Settled: no frame for a while (the start's own frames are done).
      long seen = -1;
      for (int i = 0; i < 50 && frames.load() != seen; ++i) {
        seen = frames.load();
        sleep(200);
      }
      const long before = frames.load();
      sleep(500);
      idleFrames = frames.load() - before;
      postedAt = Steady::now();
      host.Queue().Post([&] {
        ranAt = Steady::now();
        posted = true;
      });
      for (int i = 0; i < 100 && !posted.load(); ++i) sleep(10);
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    });
    DesktopLoopHooks hooks;
    hooks.afterFrame = [&](AppRuntime&, const DesktopFrame&) { ++frames; };
    status = RunDesktop(app, hooks);
    watcher.join();
  }
  if (old) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_VIDEODRIVER");

  EXPECT_EQ(status, 0);
  EXPECT_GT(frames.load(), 0);
  EXPECT_LE(idleFrames.load(), 1) << "frames ran in half a second with nothing to do";
  ASSERT_TRUE(posted.load()) << "the posted action never ran";
  EXPECT_LT(ranAt - postedAt, std::chrono::milliseconds(250)) << "the post did not wake the loop";
}

// The wheel scrolls what is under the pointer where the wheel turned, even when the window
// changed size under a pointer that has not moved since.
TEST(DesktopLoop, TheWheelScrollsWhatIsUnderThePointerAfterAResize) {
  DummyVideo video;
  const std::string scene = testing::TempDir() + "qf-desktop-wheel-scene.json";
  std::ofstream(scene) << R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [540, 960]}],
    "children": [{"name": "list", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Image", "color": "#FFFFFF"},
        {"type": "ScrollRect", "content": "list/content", "horizontal": false, "vertical": true}],
      "children": [{"name": "content", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 20000]}]}]}]}]})";
  std::ostringstream out;
  AppRuntime app(OptionsFor("qf-desktop-wheel", scene), out);

  float scrolled = -1;
  std::string problem;
  int frames = 0, wheelAt = -1;
  DesktopLoopHooks hooks;
  hooks.afterFrame = [&](AppRuntime& a, const DesktopFrame&) {
    ++frames;
    SDL_Window* window = TheWindow();
    int w = 0, h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
    if (frames == 1) {
      if (!window) problem = "no window";
      // The pointer rests a quarter down the window...
      SDL_Event move{};
      move.type = SDL_MOUSEMOTION;
      move.motion.x = w / 2, move.motion.y = h / 4;
      Push(move);
    } else if (frames == 2) {
      // ...and stays there while the window loses its lower half.
      SDL_SetWindowSize(window, w, h / 2);
    } else if (frames == 3) {
      SDL_Event wheel{};
      wheel.type = SDL_MOUSEWHEEL;
      wheel.wheel.y = -1, wheel.wheel.preciseY = -1;
      wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
      wheel.wheel.mouseX = w / 2, wheel.wheel.mouseY = h / 2;  // the same place, in the smaller window
      Push(wheel);
      wheelAt = frames;
    } else if (wheelAt > 0) {  // the frame the wheel woke has handled it
      Engine::GameObject* content = FindOneObject(a.host(), "list/content");
      auto* rect = content ? content->GetComponent<Engine::RectTransform>() : nullptr;
      if (rect) scrolled = rect->anchoredPosition().y;
      else problem = "no list/content";
      Push(SDL_Event{.type = SDL_QUIT});
    }
  };
  // A loop that has nothing more to do sleeps until an event: this one ends the test regardless.
  std::atomic<bool> done{false};
  std::thread stopper([&] {
    for (int i = 0; i < 1000 && !done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done.load()) Push(SDL_Event{.type = SDL_QUIT});
  });
  EXPECT_EQ(RunDesktop(app, hooks), 0);
  done = true;
  stopper.join();
  EXPECT_EQ(problem, "");
  EXPECT_GT(scrolled, 0) << "one notch down did not move the list (content at " << scrolled << ")";
}

// A rewarded test ad counts its reward down on time; once it is granted the ad only waits for a
// tap, and the loop sleeps as it does with nothing on the screen.
TEST(DesktopLoop, ARewardedTestAdCountsDownOnTimeThenLetsTheLoopSleep) {
  DummyVideo video;
  std::ostringstream out;
  AppRuntime app(OptionsFor("qf-desktop-ad", QF_SOURCE_DIR "/tests/fixtures/scenes/example.json"), out);

  std::atomic<long> frames{0};
  std::atomic<bool> granted{false};
  Steady::time_point openedAt, grantedAt;
  DesktopLoopHooks hooks;
  hooks.afterFrame = [&](AppRuntime&, const DesktopFrame&) {
    if (++frames == 1) {
      openedAt = Steady::now();
      Engine::TestAdScreen::Options ad;
      ad.rewarded = true;
      ad.rewardSeconds = 0.2f;
      ad.onReward = [&] {
        grantedAt = Steady::now();
        granted = true;
      };
      Engine::TestAdScreen::Open(std::move(ad));
    }
  };
  long idleFrames = -1;
  std::thread watcher([&] {
    auto sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    for (int i = 0; i < 300 && !granted.load(); ++i) sleep(10);
    sleep(300);  // the frames that draw "granted" are done
    const long before = frames.load();
    sleep(500);
    idleFrames = frames.load() - before;
    Push(SDL_Event{.type = SDL_QUIT});
  });
  EXPECT_EQ(RunDesktop(app, hooks), 0);
  watcher.join();

  ASSERT_TRUE(granted.load()) << "the reward never came";
  EXPECT_LT(grantedAt - openedAt, std::chrono::milliseconds(600)) << "the countdown stalled";
  EXPECT_LE(idleFrames, 1) << "frames ran in half a second while the ad only waited for a tap";
}

}  // namespace

namespace {

// A key going down, with the modifiers SDL reports for it held.
void PushKey(SDL_Keycode key, SDL_Keymod mods = KMOD_NONE) {
  SDL_SetModState(mods);
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mods;
  Push(e);
}

// Runs the loop until the hook stops it, or quits after ten seconds; true when the hook's own
// way out ended it.
struct KeyRun {
  int status = -1;
  bool timedOut = false;
};
KeyRun RunWithHook(AppRuntime& app, DesktopLoopHooks hooks) {
  std::atomic<bool> done{false}, timedOut{false};
  std::thread stopper([&] {
    for (int i = 0; i < 1000 && !done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done.load()) {
      timedOut = true;
      Push(SDL_Event{.type = SDL_QUIT});
    }
  });
  KeyRun run;
  run.status = RunDesktop(app, hooks);
  done = true;
  stopper.join();
  SDL_SetModState(KMOD_NONE);
  run.timedOut = timedOut.load();
  return run;
}

// The window comes back where it was left, moved onto the screen when that place is off every
// screen now (the dummy driver's one display, 1024 x 768); F11 goes full screen and the next start
// is in full screen too; Ctrl+Q closes the app as the close button does; Tab reaches the UI.
TEST(DesktopLoop, TheWindowComesBackWhereItWasLeftAndTheKeysOfADesktopWork) {
  DummyVideo video;
  const std::string name = "qf-desktop-keys";
  const std::string scene = testing::TempDir() + name + "-scene.json";
  std::ofstream(scene) << R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [540, 960]}],
    "children": [{"name": "okBtn", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [300, 100]},
        {"type": "Image", "color": "#FFFFFF"}, {"type": "Button"}]}]}]})";

  const CommandLine options = OptionsFor(name, scene);  // one data folder for both starts

  // First start: the user drags the window mostly off the screen (a monitor that will be gone),
  // then quits with Ctrl+Q.
  {
    std::ostringstream out;
    AppRuntime app(options, out);
    int frames = 0;
    DesktopLoopHooks hooks;
    hooks.afterFrame = [&](AppRuntime&, const DesktopFrame&) {
      if (++frames == 1) {
        SDL_SetWindowPosition(TheWindow(), 3000, 2000);
        PushKey(SDLK_q, KMOD_LCTRL);
      }
    };
    KeyRun run = RunWithHook(app, hooks);
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.timedOut) << "Ctrl+Q did not close the window";
  }
  {
    Engine::PreferenceStore prefs(testing::TempDir() + name + "-data/prefs.json");
    EXPECT_EQ(prefs.GetInt("windowX"), 3000);
    EXPECT_EQ(prefs.GetInt("windowY"), 2000);
    EXPECT_GT(prefs.GetInt("windowWidth"), 0);
  }

  // Second start: on the screen, the stored size; F11, then Tab.
  int w = 0, h = 0, x = -1, y = -1;
  bool fullScreen = false;
  std::string focused;
  {
    std::ostringstream out;
    AppRuntime app(options, out);
    int frames = 0;
    DesktopLoopHooks hooks;
    hooks.afterFrame = [&](AppRuntime& a, const DesktopFrame&) {
      ++frames;
      if (frames == 1) {
        SDL_GetWindowPosition(TheWindow(), &x, &y);
        SDL_GetWindowSize(TheWindow(), &w, &h);
        PushKey(SDLK_F11);
        PushKey(SDLK_TAB);
      } else if (frames == 3) {
        fullScreen = (SDL_GetWindowFlags(TheWindow()) & SDL_WINDOW_FULLSCREEN) != 0;
        const Engine::FocusNavigator* focus = Engine::FocusNavigator::Find(a.host());
        if (focus && focus->RingVisible()) focused = focus->Focused().object()->name();
        PushKey(SDLK_q, KMOD_RCTRL);
      }
    };
    KeyRun run = RunWithHook(app, hooks);
    EXPECT_FALSE(run.timedOut);
  }
  EXPECT_GE(x, 0);
  EXPECT_GE(y, 0);
  EXPECT_LE(x + w, 1024) << "the window is off the screen";
  EXPECT_LE(y + h, 768) << "the window is off the screen";
  EXPECT_TRUE(fullScreen) << "F11";
  EXPECT_EQ(focused, "okBtn") << "Tab put no focus on the UI";
  Engine::PreferenceStore prefs(testing::TempDir() + name + "-data/prefs.json");
  EXPECT_EQ(prefs.GetInt("windowFullScreen"), 1);
  EXPECT_EQ(prefs.GetInt("windowX"), x) << "the plain window's place, not the full screen's";
  EXPECT_EQ(prefs.GetInt("windowWidth"), w);
}

}  // namespace
