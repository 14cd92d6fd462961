// The window's place across restarts: kept in the preferences, and fitted at the next start to
// the screens there are then (fake screen layouts here).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/DesktopKeys.h"
#include "app/WindowPlacement.h"

namespace {

using Engine::Rect;

struct FitCase {
  const char* what;
  Rect stored;
  std::vector<Rect> screens;
  Rect expected;
};

std::string Show(const Rect& r) {
  return "(" + std::to_string(static_cast<int>(r.x)) + ", " + std::to_string(static_cast<int>(r.y)) + ", " +
         std::to_string(static_cast<int>(r.width)) + " x " + std::to_string(static_cast<int>(r.height)) + ")";
}

TEST(WindowPlacement, AStoredPlaceIsFittedToTheScreensThereAreNow) {
  const Rect laptop{0, 0, 1920, 1080};
  const Rect rightMonitor{1920, 0, 2560, 1440};
  const Rect leftMonitor{-1280, 0, 1280, 1024};
  const FitCase cases[] = {
      {"on the one screen: kept", {100, 50, 540, 960}, {laptop}, {100, 50, 540, 960}},
      {"on the second monitor, still there: kept", {2500, 200, 540, 960}, {laptop, rightMonitor}, {2500, 200, 540, 960}},
      {"on a monitor to the left (negative x), still there: kept", {-1000, 20, 540, 960}, {leftMonitor, laptop},
       {-1000, 20, 540, 960}},
      {"hanging off the bottom, title bar on screen: kept", {300, 700, 540, 960}, {laptop}, {300, 700, 540, 960}},
      {"the second monitor is gone: onto the nearest screen", {2500, 200, 540, 960}, {laptop}, {1380, 120, 540, 960}},
      {"the left monitor is gone: onto the laptop", {-1000, 20, 540, 960}, {laptop}, {0, 20, 540, 960}},
      {"title bar above the screen's top: pulled down", {100, -500, 540, 960}, {laptop}, {100, 0, 540, 960}},
      {"larger than the smaller screen it is on now: shrunk, shape kept", {0, 0, 1000, 2000}, {laptop},
       {0, 0, 540, 1080}},
      {"below the minimum size: grown to it", {10, 10, 50, 60}, {laptop}, {10, 10, 180, 320}},
      {"far away and huge (a damaged value): on the screen and within it", {90000, 90000, 4000, 8000},
       {laptop, rightMonitor}, {3760, 0, 720, 1440}},
      {"no screens known: only the minimum size", {5000, 5000, 100, 100}, {}, {5000, 5000, 180, 320}},
  };
  for (const FitCase& c : cases) {
    WindowPlacement stored{c.stored, false, false};
    WindowPlacement fitted = FitToScreens(stored, c.screens, 180, 320);
    EXPECT_EQ(fitted.place, c.expected) << c.what << ": expected " << Show(c.expected) << ", got " << Show(fitted.place);
    // Whatever was stored, the result's title strip is on a screen when there is one.
    if (!c.screens.empty()) {
      bool reachable = false;
      for (const Rect& s : c.screens)
        reachable = reachable || (fitted.place.x + 60 >= s.x && fitted.place.x + 60 < s.xMax() && fitted.place.y + 10 >= s.y &&
                                  fitted.place.y + 10 < s.yMax());
      EXPECT_TRUE(reachable) << c.what << ": " << Show(fitted.place) << " cannot be grabbed";
    }
  }
}

TEST(WindowPlacement, KeptInThePreferencesAcrossARestart) {
  const std::string path = testing::TempDir() + "qf-window-placement/prefs.json";
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
  const WindowPlacement placed{{-1200, 40, 600, 1000}, true, false};
  {
    Engine::PreferenceStore prefs(path);
    EXPECT_FALSE(LoadWindowPlacement(prefs)) << "nothing stored yet";
    SaveWindowPlacement(prefs, placed);
  }
  Engine::PreferenceStore again(path);
  std::optional<WindowPlacement> loaded = LoadWindowPlacement(again);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, placed);
  // Saving the same place again writes nothing.
  SaveWindowPlacement(again, placed);
  EXPECT_FALSE(again.IsDirty());
}

TEST(WindowPlacement, AStoredSizeThatIsNoSizeIsIgnored) {
  Engine::PreferenceStore prefs;  // memory only
  for (auto [w, h] : {std::pair{0, 900}, std::pair{500, -3}, std::pair{500, 1 << 28}}) {
    prefs.SetInt("windowX", 10);
    prefs.SetInt("windowY", 10);
    prefs.SetInt("windowWidth", w);
    prefs.SetInt("windowHeight", h);
    EXPECT_FALSE(LoadWindowPlacement(prefs)) << w << " x " << h;
  }
  prefs.DeleteKey("windowY");
  prefs.SetInt("windowHeight", 900);
  EXPECT_FALSE(LoadWindowPlacement(prefs)) << "a missing coordinate";
}

TEST(DesktopKeys, KeysChordsAndRepeats) {
  using Kind = DesktopKeyAction::Kind;
  using Engine::Key;
  const Engine::KeyModifiers none{}, shift{true, false, false}, ctrl{false, true, false}, alt{false, false, true};
  struct Case {
    int key;
    Engine::KeyModifiers mods;
    bool repeat;
    DesktopKeyAction expected;
  };
  const Case cases[] = {
      {SDLK_TAB, none, false, {Kind::UiKey, {Key::Tab, false}}},
      {SDLK_TAB, shift, false, {Kind::UiKey, {Key::Tab, true}}},
      {SDLK_TAB, none, true, {Kind::UiKey, {Key::Tab, false}}},  // held Tab walks on
      {SDLK_DOWN, none, true, {Kind::UiKey, {Key::Down, false}}},
      {SDLK_PAGEDOWN, none, true, {Kind::UiKey, {Key::PageDown, false}}},
      {SDLK_RETURN, none, false, {Kind::UiKey, {Key::Return, false}}},
      {SDLK_KP_ENTER, none, false, {Kind::UiKey, {Key::Return, false}}},
      {SDLK_RETURN, none, true, {}},  // a held Return activates once
      {SDLK_SPACE, none, true, {}},
      {SDLK_ESCAPE, none, false, {Kind::UiKey, {Key::Escape, false}}},
      {SDLK_ESCAPE, none, true, {}},  // one press, one step back
      {SDLK_q, ctrl, false, {Kind::Quit, {}}},
      {SDLK_q, ctrl, true, {}},
      {SDLK_q, none, false, {}},
      {SDLK_F11, none, false, {Kind::ToggleFullScreen, {}}},
      {SDLK_F11, none, true, {}},
      {SDLK_TAB, alt, false, {}},  // the desktop's window switcher
      {SDLK_a, none, false, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DesktopKeyFor(c.key, c.mods, c.repeat), c.expected)
        << SDL_GetKeyName(c.key) << (c.mods.shift ? " +shift" : "") << (c.mods.control ? " +ctrl" : "")
        << (c.mods.alt ? " +alt" : "") << (c.repeat ? " (repeat)" : "");
}

}  // namespace
