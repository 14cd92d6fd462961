// The real runtime with a scene of two animated pages, driven by a script, and the pictures it
// takes along the way.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/AppRuntime.h"
#include "platform/widgets/Button.h"
#include "ui/UiPage.h"

namespace {

// Shows its target page when the button on its object is clicked.
class NavigateOnClick : public Engine::Behaviour {
 public:
  static void Describe(Engine::FieldBuilder<NavigateOnClick>& f) { f.Field("target", &NavigateOnClick::target); }

 protected:
  void OnCreate() override {
    GetComponent<Engine::Button>()->onClick.AddListener(this, [this] { target->ShowThis(false); });
  }

 private:
  Engine::Ref<Quillfen::UiPage> target;
};

struct Rgb {
  int r, g, b;
};

// The colour at a fraction of the picture's width and height (y from the top).
Rgb PixelAt(const std::string& png, float fx, float fy) {
  SDL_Surface* loaded = IMG_Load(png.c_str());
  if (!loaded) return {-1, -1, -1};
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  int x = static_cast<int>(fx * (s->w - 1)), y = static_cast<int>(fy * (s->h - 1));
  auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 3;
  Rgb out{p[0], p[1], p[2]};
  SDL_FreeSurface(s);
  return out;
}

bool IsRed(Rgb c) { return c.r > 180 && c.g < 80 && c.b < 80; }
bool IsBlue(Rgb c) { return c.b > 180 && c.r < 80; }
bool IsBackground(Rgb c) { return c.r < 50 && c.g < 50 && c.b < 50; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(TransitionScene, ThePreviousPageLeavesBeforeTheNextArrives) {
  std::string shots = testing::TempDir() + "qf-transition-shots";
  std::filesystem::remove_all(shots);
  std::filesystem::create_directories(shots);
  CommandLine options = ParseCommandLine({"--headless", "--script", "transitions.txt", "--screen", "270x480",
                                          "--data-dir", testing::TempDir() + "qf-transition-data", "--screenshots", shots,
                                          "--scene", QF_SOURCE_DIR "/tests/fixtures/scenes/transitions.json"});
  options.assetsDir = QF_BINARY_DIR "/assets";
  std::ostringstream out;
  Engine::LogCapture log;
  {
    AppRuntime app(options, out);
    app.registry().Register<NavigateOnClick>();
    app.LoadScene();
    std::ostringstream err;
    ASSERT_TRUE(app.RunScript(ReadFile(QF_SOURCE_DIR "/tests/fixtures/scripts/transitions.txt"), "transitions.txt", err))
        << err.str();
  }
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);

  // Before: the red panel fills the screen.
  EXPECT_TRUE(IsRed(PixelAt(shots + "/before.png", 0.5f, 0.5f)));
  // Halfway through the exit the red panel has moved left: its right side shows the background,
  // and the blue page is not there yet.
  Rgb exitLeft = PixelAt(shots + "/exit-halfway.png", 0.1f, 0.5f);
  Rgb exitRight = PixelAt(shots + "/exit-halfway.png", 0.9f, 0.5f);
  EXPECT_TRUE(IsRed(exitLeft));
  EXPECT_TRUE(IsBackground(exitRight));
  // Halfway through the entrance the blue panel covers the right side only.
  EXPECT_TRUE(IsBackground(PixelAt(shots + "/entrance-halfway.png", 0.05f, 0.5f)));
  EXPECT_TRUE(IsBlue(PixelAt(shots + "/entrance-halfway.png", 0.95f, 0.5f)));
  // After: blue everywhere.
  EXPECT_TRUE(IsBlue(PixelAt(shots + "/after.png", 0.05f, 0.5f)));
  EXPECT_TRUE(IsBlue(PixelAt(shots + "/after.png", 0.95f, 0.5f)));
}
