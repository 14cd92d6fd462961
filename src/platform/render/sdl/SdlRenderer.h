// The SDL2 renderer: pictures through SDL2_image, text rasterised by SDL2_ttf with the fonts of
// a shared TtfFontLibrary. Two kinds of output:
//   - offscreen: SDL's software renderer on a surface in memory. Needs no video driver and no
//     display; the headless host takes its screenshots from it.
//   - window: an SdlWindow with an accelerated renderer (software when none is available),
//     drawn straight into the window. Only with KeepFramesForCapture on is each frame drawn into
//     a texture first, so the last one can still be captured after it was presented.
//
// Text images are cached by font (family, face, size), colour and text, and dropped after going
// unused for a number of frames (SetTextCacheLifetime). Alpha is applied when drawing, so a
// fading text is not rasterised again; a text whose colour changes is. Stats() shows
// rasterisations per frame.
// Pictures are cached by path until released; beyond kPictureBudgetBytes of them (a list of
// thousands of pack icons scrolled through) the ones used longest ago go, and come back from
// their file when drawn again. A picture used in the current or the last frame always stays.
//
// Main thread only.
//
//   auto fonts = std::make_shared<TtfFontLibrary>();
//   std::string error;
//   auto renderer = SdlRenderer::CreateOffscreen(1080, 1920, fonts, error);
//   if (!renderer) Log::Error(error);
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/render/sdl/TtfFontLibrary.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace Engine {

class SdlWindow;

struct SdlWindowRendererOptions {
  bool software = false;  // skip the accelerated renderers
  bool vsync = true;
  // Where the graphics devices are; the accelerated renderers are asked for only when one is
  // there (see PrefersSoftware).
  std::string deviceDir = "/dev";
};

class SdlRenderer : public Renderer {
 public:
  static std::unique_ptr<SdlRenderer> CreateOffscreen(int width, int height, std::shared_ptr<TtfFontLibrary> fonts,
                                                      std::string& error);

  // Whether a window is best drawn by SDL's own software renderer: when no GPU device is in
  // `deviceDir` (no DRM render or card node, no NVIDIA device), OpenGL would be Mesa's software
  // rasteriser, whose start (its shader compiler) costs more time and memory than all the rest of
  // the app's start, and whose frames cost more CPU. A render driver the user chose
  // (SDL_RENDER_DRIVER) is left to SDL.
  static bool PrefersSoftware(const std::string& deviceDir);

  static std::unique_ptr<SdlRenderer> CreateForWindow(std::shared_ptr<SdlWindow> window,
                                                      std::shared_ptr<TtfFontLibrary> fonts, std::string& error,
                                                      SdlWindowRendererOptions options = {});
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Frames a text image may stay unused before it is dropped (default 120).
  void SetTextCacheLifetime(int frames) { textLifetime_ = frames < 1 ? 1 : frames; }
  static constexpr std::size_t kPictureBudgetBytes = 96u << 20;
  // Drops every cached text image (the next frame rasterises its text again).
  void ClearTextCache();

  // Window output: draw each frame into a texture before presenting it, so CaptureFrame and
  // SavePng can read it back (off by default: the extra copy costs a full-window blit a frame).
  // An offscreen renderer always keeps its frame.
  void KeepFramesForCapture(bool keep);

  SDL_Renderer* Handle() const { return renderer_; }
  TtfFontLibrary& Fonts() const { return *fonts_; }
  // SDL's name for the renderer in use: "software", "opengl", ...
  std::string BackendName() const;

  Vector2 Size() const override;
  void BeginFrame(Color clear) override;
  void EndFrame() override;
  void FillRect(const Rect& rect, Color color, float cornerRadius = 0) override;
  TextureHandle LoadTexture(const std::string& path) override;
  TextureHandle LoadTextureFromMemory(const std::string& key, std::span<const std::uint8_t> bytes) override;
  void ReleaseTexture(TextureHandle texture) override;
  Vector2 TextureSize(TextureHandle texture) const override;
  void DrawTexture(TextureHandle texture, const Rect& dest, Color tint = {},
                   const TextureDrawOptions& options = {}) override;
  void DrawText(const LaidOutText& text, Vector2 origin, Color color, float alpha = 1) override;
  void PushClip(const Rect& rect) override;
  void PopClip() override;
  bool SavePng(const std::string& path) override;
  bool CaptureFrame(FramePixels& frame) override;
  RenderStats Stats() const override;

 private:
  SdlRenderer() = default;

  struct Picture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::string key;
    long lastUsed = 0;  // frame_ when it was last looked up or drawn
  };
  struct TextKey {
    std::uint64_t font;
    std::uint32_t rgb;
    std::string text;
    friend bool operator==(const TextKey&, const TextKey&) = default;
  };
  struct TextKeyHash {
    std::size_t operator()(const TextKey& k) const;
  };
  struct TextImage {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    long lastUsed = 0;
  };

  bool Setup(std::string& error);
  TextureHandle AddPicture(const std::string& key, SDL_Surface* surface);
  const Picture* Find(TextureHandle texture) const;
  void Used(TextureHandle texture);
  void EvictPictures();
  SDL_Texture* Corner(int radius);
  void ApplyClip();
  void EvictText();
  void DrawFill(const Picture& p, const Rect& src, const Rect& dest, Color tint, const TextureDrawOptions& o);
  void DrawSliced(const Picture& p, const Rect& src, const Rect& dest, const TextureDrawOptions& o);
  void DrawQuad(SDL_Texture* texture, const Rect& dest, const Rect& uv, Color tint);
  bool Drawing() const;

  std::shared_ptr<TtfFontLibrary> fonts_;
  std::shared_ptr<SdlWindow> window_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // offscreen output
  SDL_Texture* target_ = nullptr;   // window mode, kept frames: the frame before it is presented
  bool keepFrames_ = false;
  int targetWidth_ = 0, targetHeight_ = 0;

  bool inFrame_ = false;
  bool haveFrame_ = false;
  std::vector<Rect> clips_;
  bool clippedAway_ = false;

  std::vector<Picture> pictures_;  // handle id - 1; released slots stay empty
  std::size_t pictureBytes_ = 0;   // of the pictures held
  std::unordered_map<std::string, int> pictureIds_;
  std::unordered_set<std::string> failedPictures_;

  std::unordered_map<TextKey, TextImage, TextKeyHash> text_;
  int textLifetime_ = 120;
  std::unordered_map<int, SDL_Texture*> corners_;

  long frame_ = 0;
  int drawCalls_ = 0, textRuns_ = 0, rasterised_ = 0;
  RenderStats stats_;
};

}  // namespace Engine
