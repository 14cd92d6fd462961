// Files dropped on the window (SDL's drop events, on the dummy video driver) are imported as one
// set per drop, with the result popup at the end; a file dropped without a begin is a set of its
// own.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "PackTestSupport.h"
#include "app/AppRuntime.h"
#include "app/DesktopLoop.h"
#include "app/Frontend.h"
#include "platform/widgets/Text.h"

namespace {

using namespace QfPacks;

void PushDrop(Uint32 type, const std::string& file = {}) {
  SDL_Event e{};
  e.type = type;
  e.drop.file = file.empty() ? nullptr : SDL_strdup(file.c_str());  // the loop frees it, as SDL's own
  SDL_PushEvent(&e);
}

TEST(DropEventsTest, EachDropIsOneSetWithAResultPopupOfItsOwn) {
  const char* old = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = old ? old : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  fs::path root = TempFolder("drop");
  fs::path game = root / "game";
  fs::create_directories(game);
  CommandLine options = ParseCommandLine(
      {"--data-dir", (root / "data").string(), "--game-dir", game.string(), "--ads", "nofill", "--log-level", "error"});
  options.assetsDir = QF_BINARY_DIR "/assets";
  const std::string addons = QF_BINARY_DIR "/assets/addons/";
  std::ostringstream out;
  std::atomic<bool> done{false}, started{false};
  std::vector<std::string> messages;  // each result the popup showed, in order
  int status = -1;
  {
    AppRuntime app(options, out);
    std::thread dropper([&] {
      auto sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
      // SDL's event queue exists once the window does.
      for (int i = 0; i < 500 && !started.load(); ++i) sleep(10);
      PushDrop(SDL_DROPBEGIN);
      PushDrop(SDL_DROPFILE, addons + "EmberPalette.mcpack");
      PushDrop(SDL_DROPFILE, addons + "HearthsideRecipes.mcpack");
      PushDrop(SDL_DROPCOMPLETE);
      PushDrop(SDL_DROPFILE, addons + "MoonlitGlass.mcpack");  // no begin: a set of its own
      for (int i = 0; i < 500 && !done.load(); ++i) sleep(10);
      sleep(200);
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    });
    DesktopLoopHooks hooks;
    hooks.afterFrame = [&](AppRuntime& a, const DesktopFrame&) {
      started = true;
      auto popup = a.host().FindByPath("packResultPopup");
      auto text = a.host().FindByPath("packResultPopup/message");
      if (popup.size() != 1 || !popup[0]->activeInHierarchy() || text.size() != 1) return;
      std::string shown = text[0]->GetComponent<Engine::Text>()->text();
      if (messages.empty() || messages.back() != shown) messages.push_back(shown);
      if (shown.find("MoonlitGlass") != std::string::npos) done = true;
    };
    status = RunDesktop(app, hooks);
    dropper.join();
  }
  if (old) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_VIDEODRIVER");

  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::is_directory(game / "resource_packs" / "Ember Palette"));
  EXPECT_TRUE(fs::is_directory(game / "behavior_packs" / "Hearthside Recipes"));
  EXPECT_TRUE(fs::is_directory(game / "resource_packs" / "Moonlit Glass"));
  // The two files dropped together are one set, the one dropped alone another. A set dropped
  // while one imports is told of in the same popup (so the first set's outcome is not replaced
  // unread); one that comes later gets a popup of its own.
  const std::string pair =
      "EmberPalette.mcpack: installed \"Ember Palette\"\n"
      "HearthsideRecipes.mcpack: installed \"Hearthside Recipes\"";
  const std::string alone = "MoonlitGlass.mcpack: installed \"Moonlit Glass\"";
  EXPECT_TRUE(messages == (std::vector<std::string>{pair, alone}) ||
              messages == (std::vector<std::string>{pair + "\n" + alone}))
      << ::testing::PrintToString(messages);
  fs::remove_all(root);
}

}  // namespace
