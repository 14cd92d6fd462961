#include "platform/widgets/UiRenderer.h"

#include <limits>

#include "platform/host/Guard.h"
#include "platform/widgets/Graphic.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/UiTree.h"

namespace Engine {

void UiRenderer::DrawFrame(const Host& host) {
  LayoutRebuilder::FlushPending();
  renderer_.BeginFrame(clear_);
  DrawCanvases(host);
  renderer_.EndFrame();
}

void UiRenderer::DrawCanvases(const Host& host) {
  Vector2 output = renderer_.Size();
  UiDrawContext context{renderer_, {}, output.y, 1};
  Canvas* mapped = nullptr;
  UiTree::Walk(
      host,
      [&](const UiNode& n) {
        if (n.canvas != mapped) {
          mapped = n.canvas;
          context.mapping = n.canvas->MappingFor(output);
        }
        if (n.clipped && (n.clip.width <= 0 || n.clip.height <= 0)) return false;  // nothing below shows
        context.alpha = n.alpha;
        if (n.alpha > 0) {
          for (const auto& c : n.object->components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (g && !g->IsDestroyed() && g->enabled()) Guard("Draw", [&] { g->Draw(context, n.rect); }, g);
          }
        }
        const RectTransform* rt = n.object->GetComponent<RectTransform>();
        if (rt && rt->ClipsChildren()) renderer_.PushClip(context.ToRenderer(n.rect));
        return true;
      },
      [&](const UiNode& n) {
        const RectTransform* rt = n.object->GetComponent<RectTransform>();
        if (rt && rt->ClipsChildren()) renderer_.PopClip();
      });
}

UiPresenter::UiPresenter(std::shared_ptr<Renderer> renderer, Color clear)
    : renderer_(std::move(renderer)), clear_(clear), shown_(*renderer_), next_(*renderer_) {}

std::shared_ptr<UiPresenter> UiPresenter::Install(Host& host, std::shared_ptr<Renderer> renderer, Color clear) {
  auto presenter = std::make_shared<UiPresenter>(std::move(renderer), clear);
  std::weak_ptr<UiPresenter> weak = presenter;
  presenter->stage_ = host.AddStage(FrameStage::Render, "UiPresenter", [&host, weak] {
    if (auto p = weak.lock()) p->Present(host);
  });
  // A frame that changed the picture may be the first of an animation: the next one follows at
  // the display's rate.
  presenter->demand_ = host.AddFrameDemand("UiPresenter", [&host, weak] {
    auto p = weak.lock();
    return p && p->DrewLastFrame() ? host.clock().Time() : std::numeric_limits<double>::infinity();
  });
  return presenter;
}

void UiPresenter::Uninstall(Host& host) {
  if (stage_) host.RemoveStage(stage_);
  if (demand_) host.RemoveFrameDemand(demand_);
  stage_ = demand_ = 0;
}

bool UiPresenter::Present(const Host& host) {
  UiRenderer recorder(next_);
  recorder.SetClearColor(clear_);
  recorder.DrawFrame(host);
  drewLast_ = invalid_ || next_.Differs(shown_);
  if (drewLast_) {
    next_.ReplayInto(*renderer_);
    std::swap(next_, shown_);
    invalid_ = false;
    ++drawn_;
  }
  return drewLast_;
}

}  // namespace Engine
