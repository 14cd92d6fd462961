// Draws the UI of a host through a Renderer: every root canvas in draw order, the active objects
// below it parents first, each Graphic (Image, RawImage, Text) in component order, with the
// alpha of input groups and the clips of scroll views, pagers and masks. The canvas is scaled to
// fit the renderer's output; the bars around it keep the clear colour.
//
// Drawing is on demand (DrawFrame, e.g. for a screenshot) or, for a window, through a
// UiPresenter: each frame is recorded and drawn and presented only when it differs from the one
// on screen. A headless run without screenshots
// installs nothing and draws nothing. Main thread only.
//
//   UiRenderer ui(renderer);                // renderer: any Engine::Renderer
//   ui.DrawFrame(host);  renderer.SavePng("shot.png");
#pragma once

#include <memory>

#include "platform/render/FrameRecorder.h"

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

 private:
  Renderer& renderer_;
  Color clear_{0, 0, 0, 1};
};

// Draws a host's UI into a window at the Render stage when the picture changed: whatever changed
// it (a widget, a tween, layout, text, activation, input), the frame's draw calls differ from the
// last ones shown. A frame that matches draws and presents nothing.
//
//   auto presenter = UiPresenter::Install(host, windowRenderer);
//   host.RunFrame();
//   if (presenter->DrewLastFrame()) ...        // something moved: keep the display rate
//   presenter->Invalidate();                   // the window was exposed: show it again
class UiPresenter {
 public:
  UiPresenter(std::shared_ptr<Renderer> renderer, Color clear);
  static std::shared_ptr<UiPresenter> Install(Host& host, std::shared_ptr<Renderer> renderer, Color clear = {0, 0, 0, 1});
  // Removes the stage; the presenter draws no more.
  void Uninstall(Host& host);

  // Records the host's UI; draws and presents it when it differs from the frame shown (or after
  // Invalidate). Returns whether it drew.
  bool Present(const Host& host);
  void Invalidate() { invalid_ = true; }
  bool DrewLastFrame() const { return drewLast_; }
  long FramesDrawn() const { return drawn_; }

 private:
  std::shared_ptr<Renderer> renderer_;
  Color clear_;
  FrameRecorder shown_, next_;
  bool invalid_ = true, drewLast_ = false;
  long drawn_ = 0;
  int stage_ = 0;
  int demand_ = 0;
};

}  // namespace Engine
