// Draws the UI of a host through a Renderer: every root canvas in draw order, the active objects
// below it parents first, each Graphic (Image, RawImage, Text) in component order, with the
// alpha of input groups and the clips of scroll views, pagers and masks. The canvas is scaled to
// fit the renderer's output; the bars around it keep the clear colour.
//
// Drawing is on demand (DrawFrame, e.g. for a screenshot) or every frame at the Render stage
// once installed; a headless run without screenshots installs nothing and draws nothing.
// Main thread only.
//
//   UiRenderer ui(renderer);                // renderer: any Engine::Renderer
//   ui.DrawFrame(host);  renderer.SavePng("shot.png");
//   int stage = UiRenderer::Install(host, sharedRenderer);   // a window: draw every frame
#pragma once

#include <memory>

#include "platform/host/Host.h"
#include "platform/render/Renderer.h"

namespace Engine {

class UiRenderer {
 public:
  explicit UiRenderer(Renderer& renderer) : renderer_(renderer) {}

  // Lays out what is pending, then BeginFrame, every canvas, EndFrame.
  void DrawFrame(const Host& host);
  // Draws the canvases into a frame already begun (for drawing over or under other things).
  void DrawCanvases(const Host& host);

  Color clearColor() const { return clear_; }
  void SetClearColor(Color c) { clear_ = c; }
  Renderer& renderer() const { return renderer_; }

  // Draws the host's UI with `renderer` at every Render stage; returns the stage id.
  static int Install(Host& host, std::shared_ptr<Renderer> renderer, Color clear = {0, 0, 0, 1});

 private:
  Renderer& renderer_;
  Color clear_{0, 0, 0, 1};
};

}  // namespace Engine
