// A renderer that draws nothing: for headless runs that take no screenshots, and for widget tests
// that check what would be drawn. Pictures are still decoded once (by path) so their sizes are
// real. With recording on, each frame's calls are kept as DrawCommands until the next BeginFrame.
//
// Main thread only.
//
//   NullRenderer r(1080, 1920);
//   r.SetRecording(true);
//   widgetTree.Render(r);
//   EXPECT_EQ(r.Commands()[0].kind, NullRenderer::DrawCommand::Kind::Texture);
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"

namespace Engine {

class NullRenderer : public Renderer {
 public:
  struct DrawCommand {
    enum class Kind { Rect, Texture, Text };
    Kind kind = Kind::Rect;
    Rect rect;      // destination; for text, the laid-out bounds moved to the draw position
    Color color;    // fill colour, tint, or text colour with alpha applied
    float cornerRadius = 0;
    TextureHandle texture;
    TextureDrawOptions options;
    std::string text;  // text: the lines joined with '\n'
    Rect clip;         // the clip in force; the whole output when none
  };

  NullRenderer(int width, int height);

  void SetSize(int width, int height) { width_ = width, height_ = height; }
  void SetRecording(bool on) { recording_ = on; }
  const std::vector<DrawCommand>& Commands() const { return commands_; }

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
  RenderStats Stats() const override { return stats_; }

 private:
  Rect CurrentClip() const;
  TextureHandle Register(const std::string& key, Vector2 size);

  int width_, height_;
  bool recording_ = false;
  std::vector<DrawCommand> commands_;
  std::vector<Rect> clips_;
  std::map<std::string, TextureHandle> byKey_;
  std::map<std::string, bool> failed_;
  std::map<int, Vector2> sizes_;
  int nextId_ = 1;
  int drawCalls_ = 0;
  int textRuns_ = 0;
  RenderStats stats_;
};

}  // namespace Engine
