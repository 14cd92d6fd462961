#include "platform/render/sdl/SdlRenderer.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "platform/host/Host.h"
#include "platform/host/Log.h"
#include "platform/render/FixedFontMetrics.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/sdl/SdlWindow.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;
using Pixel = FramePixels::Pixel;

const Color kWhite{1, 1, 1, 1};
const Color kBlack{0, 0, 0, 1};
const Color kRed{1, 0, 0, 1};
const Pixel kWhitePx{255, 255, 255};
const Pixel kRedPx{255, 0, 0};
const Pixel kBluePx{0, 0, 255};

fs::path OutputDir() {
  fs::path dir = fs::path(QF_BINARY_DIR) / "test-output" / "render";
  fs::create_directories(dir);
  return dir;
}

// Writes a picture whose left half is red and right half blue.
std::string WriteTwoColourPng(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
          x < w / 2 ? SDL_MapRGBA(s->format, 255, 0, 0, 255) : SDL_MapRGBA(s->format, 0, 0, 255, 255);
  std::string path = (OutputDir() / ("two-colour-" + std::to_string(w) + "x" + std::to_string(h) + ".png")).string();
  IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  return path;
}

// A picture of one colour with a border of another, for nine-slice drawing.
std::string WriteFramedPng(int size, int border) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      bool edge = x < border || y < border || x >= size - border || y >= size - border;
      static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
          edge ? SDL_MapRGBA(s->format, 255, 0, 0, 255) : SDL_MapRGBA(s->format, 0, 0, 255, 255);
    }
  std::string path = (OutputDir() / "framed.png").string();
  IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  return path;
}

bool Near(Pixel a, Pixel b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Str(Pixel p) {
  return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + ")";
}

class Offscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    fonts = std::make_shared<TtfFontLibrary>();
    std::string error;
    renderer = SdlRenderer::CreateOffscreen(200, 120, fonts, error);
    ASSERT_TRUE(renderer) << error;
  }

  FramePixels Capture() {
    FramePixels f;
    EXPECT_TRUE(renderer->CaptureFrame(f));
    return f;
  }

  // Pixels in the rectangle that differ from the colour.
  int CountOther(const FramePixels& f, Rect r, Pixel background) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x)
        if (!Near(f.At(x, y), background, 8)) ++n;
    return n;
  }

  std::shared_ptr<TtfFontLibrary> fonts;
  std::unique_ptr<SdlRenderer> renderer;
};

TEST_F(Offscreen, DrawsARectangleThatReadsBackFromThePng) {
  EXPECT_EQ(renderer->Size(), (Vector2{200, 120}));
  EXPECT_EQ(renderer->BackendName(), "software");
  renderer->BeginFrame(kWhite);
  renderer->FillRect({20, 10, 50, 30}, kRed);
  renderer->EndFrame();
  const std::string path = (OutputDir() / "red-rect.png").string();
  ASSERT_TRUE(renderer->SavePng(path));

  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_EQ(rgba->w, 200);
  ASSERT_EQ(rgba->h, 120);
  auto at = [&](int x, int y) {
    Uint8 r, g, b, a;
    SDL_GetRGBA(static_cast<Uint32*>(rgba->pixels)[y * rgba->pitch / 4 + x], rgba->format, &r, &g, &b, &a);
    return Pixel{r, g, b};  // alpha ignored on purpose
  };
  EXPECT_EQ(at(20, 10), kRedPx);
  EXPECT_EQ(at(69, 39), kRedPx);
  EXPECT_EQ(at(70, 39), kWhitePx);
  EXPECT_EQ(at(19, 10), kWhitePx);
  EXPECT_EQ(at(20, 40), kWhitePx);
  SDL_FreeSurface(rgba);
}

TEST_F(Offscreen, BlendsTranslucentColoursAndRoundsCorners) {
  renderer->BeginFrame(kWhite);
  renderer->FillRect({0, 0, 40, 40}, Color{1, 0, 0, 0.5f});
  renderer->FillRect({100, 20, 80, 60}, Color{0, 0, 1, 1}, 20);
  renderer->EndFrame();
  FramePixels f = Capture();
  EXPECT_TRUE(Near(f.At(10, 10), Pixel{255, 128, 128}, 3)) << Str(f.At(10, 10));
  EXPECT_EQ(f.At(100, 20), kWhitePx);  // the corner itself is cut away
  EXPECT_EQ(f.At(179, 79), kWhitePx);
  EXPECT_EQ(f.At(140, 50), kBluePx);
  EXPECT_EQ(f.At(100, 50), kBluePx);   // edge midpoints are full
  EXPECT_EQ(f.At(140, 20), kBluePx);
  EXPECT_EQ(f.At(106, 26), kBluePx);   // inside the arc
}

TEST_F(Offscreen, ClipsToTheIntersectionOfPushedRectangles) {
  LogCapture log;
  renderer->BeginFrame(kWhite);
  renderer->PushClip({10, 10, 100, 100});
  renderer->PushClip({50, 0, 100, 30});
  renderer->FillRect({0, 0, 200, 120}, kRed);
  renderer->PopClip();
  renderer->FillRect({0, 100, 200, 20}, kRed);  // outer clip only: x 10..110, y 100..110
  renderer->PopClip();
  renderer->PopClip();  // unbalanced: warned, ignored
  renderer->EndFrame();
  FramePixels f = Capture();
  EXPECT_EQ(f.At(50, 10), kRedPx);
  EXPECT_EQ(f.At(109, 29), kRedPx);
  EXPECT_EQ(f.At(49, 15), kWhitePx);
  EXPECT_EQ(f.At(60, 30), kWhitePx);
  EXPECT_EQ(f.At(110, 15), kWhitePx);
  EXPECT_EQ(f.At(10, 105), kRedPx);
  EXPECT_EQ(f.At(9, 105), kWhitePx);
  EXPECT_EQ(f.At(50, 112), kWhitePx);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(Offscreen, DrawsTextInsideItsLayoutAndCachesItsImages) {
  TextLayout layout(*fonts);
  TextSettings s;
  s.fontSize = 24;
  LaidOutText text = layout.Layout("Hello <b>world</b>", s, {180, 0});
  ASSERT_EQ(text.runs.size(), 2u);

  auto frame = [&](Color color, const LaidOutText& t) {
    renderer->BeginFrame(kWhite);
    renderer->DrawText(t, {10, 20}, color);
    renderer->EndFrame();
  };
  frame(kBlack, text);
  RenderStats first = renderer->Stats();
  EXPECT_EQ(first.textRasterised, 2);
  EXPECT_EQ(first.textRunsDrawn, 2);
  EXPECT_EQ(first.textCacheEntries, 2);

  FramePixels f = Capture();
  Rect inside{10 + text.bounds.x, 20 + text.bounds.y, text.bounds.width, text.bounds.height};
  EXPECT_GT(CountOther(f, inside, kWhitePx), 100);
  EXPECT_EQ(CountOther(f, {0, 0, 200, 18}, kWhitePx), 0);                 // above the text
  EXPECT_EQ(CountOther(f, {0, inside.yMax() + 2, 200, 40}, kWhitePx), 0);  // below it

  frame(kBlack, text);
  EXPECT_EQ(renderer->Stats().textRasterised, 0);  // the same frame again: nothing rasterised
  frame(kBlack.WithAlpha(0.5f), text);
  EXPECT_EQ(renderer->Stats().textRasterised, 0);  // fading is not rasterising
  FramePixels faded = Capture();
  int grey = 0;  // half-transparent black over white
  for (int y = static_cast<int>(inside.y); y < static_cast<int>(inside.yMax()); ++y)
    for (int x = static_cast<int>(inside.x); x < static_cast<int>(inside.xMax()); ++x)
      if (Near(faded.At(x, y), Pixel{128, 128, 128}, 3)) ++grey;
  EXPECT_GT(grey, 50);
  EXPECT_GT(CountOther(faded, inside, kWhitePx), CountOther(f, inside, kWhitePx) * 9 / 10);  // same glyphs
  frame(Color{0, 0.5f, 0, 1}, text);
  EXPECT_EQ(renderer->Stats().textRasterised, 2);  // a new colour is a new image
  frame(kBlack, layout.Layout("Hello <b>there</b>", s, {180, 0}));
  EXPECT_EQ(renderer->Stats().textRasterised, 1);  // only the changed run
  EXPECT_EQ(renderer->Stats().totalTextRasterised, 5);
}

TEST_F(Offscreen, DropsTextImagesLeftUnusedAndRedrawsThemOnDemand) {
  TextLayout layout(*fonts);
  TextSettings s;
  LaidOutText a = layout.Layout("first", s, {200, 0});
  LaidOutText b = layout.Layout("second", s, {200, 0});
  renderer->SetTextCacheLifetime(3);
  renderer->BeginFrame(kWhite);
  renderer->DrawText(a, {}, kBlack);
  renderer->DrawText(b, {}, kBlack);
  renderer->EndFrame();
  for (int i = 0; i < 3; ++i) {
    renderer->BeginFrame(kWhite);
    renderer->DrawText(a, {}, kBlack);
    renderer->EndFrame();
  }
  RenderStats st = renderer->Stats();
  EXPECT_EQ(st.textCacheEntries, 1);
  EXPECT_EQ(st.totalTextEvicted, 1);
  renderer->BeginFrame(kWhite);
  renderer->DrawText(b, {}, kBlack);
  renderer->EndFrame();
  EXPECT_EQ(renderer->Stats().textRasterised, 1);
}

TEST_F(Offscreen, RendersCyrillicAndColouredRuns) {
  std::string error;
  auto big = SdlRenderer::CreateOffscreen(540, 200, fonts, error);
  ASSERT_TRUE(big) << error;
  TextLayout layout(*fonts);
  TextSettings s;
  s.fontSize = 30;
  s.horizontal = HorizontalAlignment::Center;
  LaidOutText text = layout.Layout(
      "Привет, мир! <b>Жирный</b> <i>курсив</i>\n<color=#D02020>Цвет</color> <u><link=x>ссылка</link></u> Ёё Щщ",
      s, {520, 180});
  big->BeginFrame(kWhite);
  big->FillRect({10, 10, 520, 180}, Color{0.93f, 0.95f, 1, 1}, 16);
  big->DrawText(text, {10, 10}, Color{0.1f, 0.1f, 0.2f, 1});
  big->EndFrame();
  ASSERT_TRUE(big->SavePng((OutputDir() / "cyrillic.png").string()));
  FramePixels f;
  ASSERT_TRUE(big->CaptureFrame(f));
  // The red run is really red.
  const GlyphRun* red = nullptr;
  for (const GlyphRun& r : text.runs)
    if (r.hasColor) red = &r;
  ASSERT_NE(red, nullptr);
  int reddish = 0;
  for (int y = static_cast<int>(red->rect.y); y < static_cast<int>(red->rect.yMax()); ++y)
    for (int x = static_cast<int>(red->rect.x); x < static_cast<int>(red->rect.xMax()); ++x) {
      Pixel p = f.At(x + 10, y + 10);
      if (p.r > 150 && p.g < 90 && p.b < 90) ++reddish;
    }
  EXPECT_GT(reddish, 30);
}

TEST_F(Offscreen, DrawsPicturesTintedFilledAndSliced) {
  LogCapture log;
  TextureHandle pic = renderer->LoadTexture(WriteTwoColourPng(4, 2));
  ASSERT_TRUE(pic);
  EXPECT_EQ(renderer->LoadTexture(WriteTwoColourPng(4, 2)), pic);  // cached by path
  EXPECT_EQ(renderer->TextureSize(pic), (Vector2{4, 2}));

  renderer->BeginFrame(kWhite);
  renderer->DrawTexture(pic, {0, 0, 40, 20});
  renderer->DrawTexture(pic, {50, 0, 40, 20}, Color{1, 1, 1, 0.5f});
  TextureDrawOptions half;
  half.fill = FillMethod::Horizontal;
  half.fillAmount = 0.25f;
  renderer->DrawTexture(pic, {100, 0, 40, 20}, kWhite, half);
  TextureDrawOptions bottom;
  bottom.fill = FillMethod::Vertical;
  bottom.fillAmount = 0.5f;
  renderer->DrawTexture(pic, {150, 0, 40, 20}, kWhite, bottom);
  renderer->EndFrame();
  FramePixels f = Capture();
  EXPECT_TRUE(Near(f.At(5, 10), kRedPx)) << Str(f.At(5, 10));
  EXPECT_TRUE(Near(f.At(35, 10), kBluePx)) << Str(f.At(35, 10));
  EXPECT_TRUE(Near(f.At(55, 10), Pixel{255, 128, 128}, 3)) << Str(f.At(55, 10));
  EXPECT_TRUE(Near(f.At(103, 10), kRedPx)) << Str(f.At(103, 10));
  EXPECT_EQ(f.At(115, 10), kWhitePx);  // past a quarter fill
  EXPECT_EQ(f.At(155, 5), kWhitePx);   // the top half of a bottom-up half fill
  EXPECT_TRUE(Near(f.At(155, 15), kRedPx)) << Str(f.At(155, 15));

  // A radial fill of a quarter, clockwise from the top: the top-right quadrant only.
  TextureHandle framed = renderer->LoadTexture(WriteFramedPng(9, 3));
  ASSERT_TRUE(framed);
  renderer->BeginFrame(kWhite);
  TextureDrawOptions radial;
  radial.fill = FillMethod::Radial360;
  radial.fillOrigin = 2;
  radial.fillAmount = 0.25f;
  renderer->DrawTexture(framed, {0, 0, 60, 60}, Color{0, 1, 0, 1}, radial);
  TextureDrawOptions sliced;
  sliced.borderLeft = sliced.borderTop = sliced.borderRight = sliced.borderBottom = 3;
  sliced.borderScale = 2;
  renderer->DrawTexture(framed, {80, 10, 100, 40}, kWhite, sliced);
  renderer->EndFrame();
  ASSERT_TRUE(renderer->SavePng((OutputDir() / "radial-and-sliced.png").string()));
  f = Capture();
  EXPECT_FALSE(Near(f.At(45, 15), kWhitePx)) << Str(f.At(45, 15));  // top right: drawn
  EXPECT_EQ(f.At(15, 15), kWhitePx);                                 // top left
  EXPECT_EQ(f.At(45, 45), kWhitePx);                                 // bottom right
  EXPECT_EQ(f.At(15, 45), kWhitePx);                                 // bottom left
  EXPECT_EQ(f.At(45, 15).r, 0);                                      // tinted: no red left
  EXPECT_TRUE(Near(f.At(82, 30), kRedPx)) << Str(f.At(82, 30));      // left border, 6 px wide
  EXPECT_TRUE(Near(f.At(90, 30), kBluePx)) << Str(f.At(90, 30));     // stretched centre
  EXPECT_TRUE(Near(f.At(177, 30), kRedPx)) << Str(f.At(177, 30));
  EXPECT_TRUE(Near(f.At(130, 12), kRedPx)) << Str(f.At(130, 12));    // top border
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(Offscreen, ReportsUnreadablePicturesOnce) {
  LogCapture log;
  EXPECT_FALSE(renderer->LoadTexture("/nonexistent/picture.png"));
  EXPECT_FALSE(renderer->LoadTexture("/nonexistent/picture.png"));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  const std::uint8_t junk[] = {1, 2, 3, 4};
  EXPECT_FALSE(renderer->LoadTextureFromMemory("junk", junk));
  EXPECT_EQ(renderer->TextureSize({}), (Vector2{}));
  renderer->BeginFrame(kWhite);
  renderer->DrawTexture({}, {0, 0, 10, 10});  // the zero handle draws nothing
  renderer->EndFrame();
  EXPECT_EQ(Capture().At(5, 5), kWhitePx);
}

TEST_F(Offscreen, LoadsPicturesFromMemoryAndReleasesThem) {
  const std::string path = WriteTwoColourPng(6, 2);
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  ASSERT_NE(rw, nullptr);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(SDL_RWsize(rw)));
  SDL_RWread(rw, bytes.data(), 1, bytes.size());
  SDL_RWclose(rw);
  TextureHandle t = renderer->LoadTextureFromMemory("download:icon", bytes);
  ASSERT_TRUE(t);
  EXPECT_EQ(renderer->TextureSize(t), (Vector2{6, 2}));
  EXPECT_EQ(renderer->Stats().textures, 1);
  renderer->ReleaseTexture(t);
  EXPECT_EQ(renderer->TextureSize(t), (Vector2{}));
  EXPECT_EQ(renderer->Stats().textures, 0);
  EXPECT_NE(renderer->LoadTextureFromMemory("download:icon", bytes), t);  // a fresh handle
}

TEST_F(Offscreen, PicturesBeyondTheBudgetGoOldestFirstAndComeBackWhenDrawnAgain) {
  // A picture of 4 MB when decoded, under many keys: a list of big icons scrolled through.
  const std::string path = WriteTwoColourPng(1024, 1024);
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  ASSERT_NE(rw, nullptr);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(SDL_RWsize(rw)));
  SDL_RWread(rw, bytes.data(), 1, bytes.size());
  SDL_RWclose(rw);
  const std::size_t each = 1024u * 1024u * 4u;
  const int count = static_cast<int>(2 * SdlRenderer::kPictureBudgetBytes / each);

  std::vector<TextureHandle> handles;
  TextureHandle kept;
  for (int i = 0; i < count; ++i) {
    renderer->BeginFrame(kWhite);
    kept = renderer->LoadTextureFromMemory("kept", bytes);  // drawn every frame, as a logo is
    renderer->DrawTexture(kept, {0, 0, 10, 10});
    handles.push_back(renderer->LoadTextureFromMemory("icon-" + std::to_string(i), bytes));
    renderer->DrawTexture(handles.back(), {10, 0, 10, 10});
    renderer->EndFrame();
  }
  EXPECT_LE(static_cast<std::size_t>(renderer->Stats().textures) * each, SdlRenderer::kPictureBudgetBytes);
  EXPECT_EQ(renderer->TextureSize(kept), (Vector2{1024, 1024})) << "a picture in use stays";
  EXPECT_EQ(renderer->TextureSize(handles.back()), (Vector2{1024, 1024}));
  EXPECT_EQ(renderer->TextureSize(handles.front()), (Vector2{})) << "the oldest went";
  TextureHandle again = renderer->LoadTextureFromMemory("icon-0", bytes);
  EXPECT_NE(again, handles.front());
  EXPECT_EQ(renderer->TextureSize(again), (Vector2{1024, 1024})) << "and comes back when asked for";
}

TEST_F(Offscreen, CapturesOnlyEndedFrames) {
  LogCapture log;
  FramePixels f;
  EXPECT_FALSE(renderer->CaptureFrame(f));  // nothing drawn yet
  renderer->BeginFrame(kRed);
  EXPECT_FALSE(renderer->CaptureFrame(f));  // half a frame
  renderer->EndFrame();
  EXPECT_TRUE(renderer->CaptureFrame(f));
  EXPECT_EQ(f.At(0, 0), kRedPx);
  EXPECT_FALSE(renderer->SavePng((OutputDir() / "no-such-dir" / "x.png").string()));
  EXPECT_EQ(log.Count(LogLevel::Error), 3);
}

TEST(NullRenderer, RecordsWhatWouldBeDrawnAndKnowsPictureSizes) {
  LogCapture log;
  NullRenderer r(320, 480);
  r.SetRecording(true);
  TextureHandle pic = r.LoadTexture(WriteTwoColourPng(8, 4));
  ASSERT_TRUE(pic);
  EXPECT_EQ(r.TextureSize(pic), (Vector2{8, 4}));
  EXPECT_FALSE(r.LoadTexture("/nonexistent.png"));

  FixedFontMetrics metrics;
  TextLayout layout(metrics);
  r.BeginFrame(kWhite);
  r.PushClip({0, 0, 100, 100});
  r.FillRect({1, 2, 3, 4}, kRed, 2);
  r.DrawTexture(pic, {0, 0, 16, 8}, kWhite);
  r.PopClip();
  r.DrawText(layout.Layout("a b", TextSettings{}, {0, 0}), {5, 5}, kBlack, 0.5f);
  r.EndFrame();
  ASSERT_EQ(r.Commands().size(), 3u);
  EXPECT_EQ(r.Commands()[0].kind, NullRenderer::DrawCommand::Kind::Rect);
  EXPECT_EQ(r.Commands()[0].cornerRadius, 2);
  EXPECT_EQ(r.Commands()[0].clip, (Rect{0, 0, 100, 100}));
  EXPECT_EQ(r.Commands()[1].texture, pic);
  EXPECT_EQ(r.Commands()[2].text, "a b");
  EXPECT_EQ(r.Commands()[2].color.a, 0.5f);
  EXPECT_EQ(r.Commands()[2].clip, (Rect{0, 0, 320, 480}));
  FramePixels f;
  EXPECT_FALSE(r.CaptureFrame(f));
  EXPECT_EQ(r.Stats().frames, 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

// A real window on SDL's dummy video driver: no screen, but the same code paths.
class DummyWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("SDL_VIDEODRIVER");
    saved = old ? old : "";
    hadDriver = old != nullptr;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  }
  void TearDown() override {
    if (hadDriver) setenv("SDL_VIDEODRIVER", saved.c_str(), 1); else unsetenv("SDL_VIDEODRIVER");
  }
  std::string saved;
  bool hadDriver = false;
  Host host;  // the window takes the app's identifier from its facts
};

TEST_F(DummyWindow, DrawsIntoTheWindowAndTranslatesEvents) {
  std::string error;
  auto window = SdlWindow::Create({.title = "test", .width = 180, .height = 320}, error);
  ASSERT_TRUE(window) << error;
  EXPECT_EQ(window->DriverName(), "dummy");
  auto renderer = SdlRenderer::CreateForWindow(window, nullptr, error);
  ASSERT_TRUE(renderer) << error;
  EXPECT_EQ(renderer->Size(), window->Size());

  // Drawn straight into the window, a frame cannot be read back; kept frames can.
  renderer->BeginFrame(kWhite);
  renderer->EndFrame();
  FramePixels straight;
  {
    LogCapture log;
    EXPECT_FALSE(renderer->CaptureFrame(straight));
    EXPECT_TRUE(log.Contains("frames are not kept"));
  }
  renderer->KeepFramesForCapture(true);
  renderer->BeginFrame(kWhite);
  renderer->FillRect({10, 10, 20, 20}, kRed);
  renderer->EndFrame();
  FramePixels f;
  ASSERT_TRUE(renderer->CaptureFrame(f));  // after the frame was presented
  EXPECT_EQ(f.At(15, 15), kRedPx);
  EXPECT_EQ(f.At(40, 40), kWhitePx);

  WindowEvent drained;
  while (window->PollEvent(drained)) {}
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = SDL_GetWindowID(window->Handle());
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 12, e.button.y = 34;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_F12;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);

  std::vector<WindowEvent> got;
  for (WindowEvent ev; window->PollEvent(ev);) got.push_back(ev);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].type, WindowEvent::Type::PointerDown);
  EXPECT_EQ(got[0].position, (Vector2{12, 34}));
  EXPECT_EQ(got[0].button, 1);
  EXPECT_EQ(got[1].type, WindowEvent::Type::Back);
  EXPECT_EQ(got[2].type, WindowEvent::Type::Key);
  EXPECT_EQ(got[2].key, SDLK_F12);
  EXPECT_EQ(got[3].type, WindowEvent::Type::Quit);
  renderer.reset();
}

TEST_F(DummyWindow, RefusesToOpenWithoutAnyDisplay) {
  unsetenv("SDL_VIDEODRIVER");
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string d = display ? display : "", w = wayland ? wayland : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  std::string error;
  EXPECT_EQ(SdlWindow::Create({}, error), nullptr);
  EXPECT_NE(error.find("no display"), std::string::npos) << error;
  if (display) setenv("DISPLAY", d.c_str(), 1);
  if (wayland) setenv("WAYLAND_DISPLAY", w.c_str(), 1);
}

// The desktop loop sleeps in WaitEvent; a worker thread wakes it with a registered event.
TEST_F(DummyWindow, AnEventPushedFromAnotherThreadEndsTheWait) {
  std::string error;
  auto window = SdlWindow::Create({.title = "test", .width = 180, .height = 320}, error);
  ASSERT_TRUE(window) << error;
  for (WindowEvent drained; window->PollEvent(drained);) {}
  const Uint32 wake = SDL_RegisterEvents(1);
  ASSERT_NE(wake, static_cast<Uint32>(-1));
  std::thread worker([wake] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SDL_Event e{};
    e.type = wake;
    SDL_PushEvent(&e);
  });
  const auto start = std::chrono::steady_clock::now();
  WindowEvent got;
  const bool woke = window->WaitEvent(got, 10'000);
  const auto waited = std::chrono::steady_clock::now() - start;
  worker.join();
  ASSERT_TRUE(woke);
  EXPECT_EQ(got.type, WindowEvent::Type::Wake);
  EXPECT_LT(waited, std::chrono::seconds(5)) << "the wait ran to its timeout";
}


// Without a GPU device the window is drawn in software, not through a software OpenGL; a render
// driver the user chose is SDL's business.
TEST(SdlWindowRenderer, SoftwareWhereThereIsNoGpuDeviceUnlessTheUserChoseADriver) {
  const std::filesystem::path dev = std::filesystem::temp_directory_path() / ("qf-dev-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dev);
  std::filesystem::create_directories(dev / "dri");
  const std::string root = dev.string();
  struct Case {
    const char* device;  // made below dev, or nullptr
    bool software;
  };
  const Case cases[] = {{nullptr, true}, {"dri/by-path", true}, {"dri/renderD128", false}, {"dri/card0", false}, {"nvidiactl", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device ? c.device : "no device");
    std::filesystem::remove_all(dev / "dri");
    std::filesystem::create_directories(dev / "dri");
    std::filesystem::remove(dev / "nvidiactl");
    if (c.device) std::ofstream(dev / c.device).put('\n');
    EXPECT_EQ(SdlRenderer::PrefersSoftware(root), c.software);
  }
  std::filesystem::remove(dev / "nvidiactl");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  EXPECT_FALSE(SdlRenderer::PrefersSoftware(root)) << "the user's driver is kept";
  SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  EXPECT_TRUE(SdlRenderer::PrefersSoftware(root));
  std::filesystem::remove_all(dev);
}

// The first window on common desktop screens: the asked-for 540 x 960, grown by the desktop's
// scale, and always inside nine tenths of the usable area with its portrait shape kept.
TEST(SdlWindowSize, FirstWindowFitsTheScreenAndFollowsTheDesktopScale) {
  struct Case {
    double scale;
    int usableW, usableH;
    SdlWindow::Size2 expected;
  };
  const Case cases[] = {
      {1, 1366, 768, {388, 691}},    // the common laptop: shrunk to fit its height
      {1, 1280, 800, {405, 720}},
      {1, 1920, 1080, {540, 960}},   // fits as asked
      {1, 3840, 2160, {540, 960}},
      {2, 3840, 2160, {1080, 1920}}, // a 200 % desktop: the same size to the eye
      {1.5, 2560, 1440, {729, 1296}},
      {2, 1920, 1080, {546, 972}},   // scaled, then shrunk to fit
      {0.5, 1920, 1080, {540, 960}}, // a scale below 1 never shrinks it
      {2, 0, 0, {1080, 1920}},       // usable area not known: no limit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SdlWindow::FirstSize(540, 960, c.scale, c.usableW, c.usableH), c.expected)
        << c.scale << " on " << c.usableW << "x" << c.usableH;
  }
}

TEST(SdlWindowSize, DesktopScaleComesFromGdkScaleOrTheXftDpiResource) {
  struct Case {
    const char* gdkScale;
    const char* resources;
    double expected;
  };
  const Case cases[] = {
      {nullptr, "", 1},
      {nullptr, "Xft.dpi:\t192\n", 2},
      {nullptr, "Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 1.5},
      {nullptr, "Xft.dpi: 120", 1.25},
      {nullptr, "Xft.dpi:\t96\n", 1},
      {nullptr, "Xft.dpi:\t72\n", 1},          // below the usual density: left as asked
      {nullptr, "Xft.dpi:\tlarge\n", 1},
      {nullptr, "Xft.dpi:\t192px\n", 1},
      {nullptr, "Xft.dpi:\t100000\n", 1},
      {nullptr, "*customization:\t-color\nXcursor.size:\t48\n", 1},
      {"2", "", 2},
      {"2", "Xft.dpi:\t144\n", 2},             // GDK_SCALE wins, as for the desktop's own apps
      {"", "Xft.dpi:\t192\n", 2},
      {"0", "Xft.dpi:\t192\n", 2},             // not a scale: the resources decide
      {"1.5", "", 1},
      {"99", "", 1},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(SdlWindow::DesktopScale(c.gdkScale, c.resources), c.expected)
        << (c.gdkScale ? c.gdkScale : "(unset)") << " / " << c.resources;
  }
}

}  // namespace
}  // namespace Engine
