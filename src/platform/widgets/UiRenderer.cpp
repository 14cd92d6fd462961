#include "platform/widgets/UiRenderer.h"

#include <algorithm>
#include <limits>

#include "platform/host/Guard.h"
#include "platform/widgets/FocusNavigator.h"
#include "platform/widgets/Graphic.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Selectable.h"
#include "platform/widgets/UiTree.h"

namespace Engine {

void UiRenderer::DrawFrame(const Host& host) {
  LayoutRebuilder::FlushPending();
  renderer_.BeginFrame(clear_);
  DrawCanvases(host);
  renderer_.EndFrame();
}

namespace {

// Where the focus ring goes: around the focused control, in renderer pixels, with the clip of
// the scroll view it may sit in.
struct Ring {
  const GameObject* target = nullptr;
  bool found = false;
  Rect rect;
  bool clipped = false;
  Rect clip;
  float scale = 1;
};

// A link's first line in the renderer's pixels, from where its text is drawn (`drawn`).
Rect LinkInRenderer(const FocusStop& stop, const Rect& drawn) {
  const Rect text = RectTransform::ScreenRectOf(stop.object());
  const Rect line = FocusNavigator::ScreenRectOf(stop);
  if (text.width <= 0 || text.height <= 0) return drawn;
  const float sx = drawn.width / text.width, sy = drawn.height / text.height;
  return {drawn.x + (line.x - text.x) * sx, drawn.y + (text.yMax() - line.yMax()) * sy, line.width * sx, line.height * sy};
}

// Two bands, dark outside bright, so the ring shows on light and dark screens alike.
void DrawRing(Renderer& renderer, const Ring& ring) {
  const float inner = std::max(3.f, 5 * ring.scale), outer = std::max(2.f, 3 * ring.scale), gap = std::max(2.f, 4 * ring.scale);
  auto frame = [&](float from, float width, Color color) {
    const Rect& r = ring.rect;
    const float x0 = r.x - from - width, y0 = r.y - from - width, w = r.width + 2 * (from + width),
                h = r.height + 2 * (from + width);
    renderer.FillRect({x0, y0, w, width}, color);
    renderer.FillRect({x0, y0 + h - width, w, width}, color);
    renderer.FillRect({x0, y0 + width, width, h - 2 * width}, color);
    renderer.FillRect({x0 + w - width, y0 + width, width, h - 2 * width}, color);
  };
  if (ring.clipped) {
    const float m = gap + inner + outer;
    renderer.PushClip({ring.clip.x - m, ring.clip.y - m, ring.clip.width + 2 * m, ring.clip.height + 2 * m});
  }
  frame(gap + inner, outer, {0.08f, 0.08f, 0.1f, 0.9f});
  frame(gap, inner, {1, 0.77f, 0.05f, 1});
  if (ring.clipped) renderer.PopClip();
}

}  // namespace

void UiRenderer::DrawCanvases(const Host& host) {
  Vector2 output = renderer_.Size();
  UiDrawContext context{renderer_, {}, output.y, 1};
  Canvas* mapped = nullptr;
  Ring ring;
  FocusStop stop;
  if (const FocusNavigator* focus = FocusNavigator::Find(host); focus && focus->RingVisible()) stop = focus->Focused();
  ring.target = stop.object();
  UiTree::Walk(
      host,
      [&](const UiNode& n) {
        if (n.canvas != mapped) {
          mapped = n.canvas;
          context.mapping = n.canvas->MappingFor(output);
        }
        if (n.object == ring.target) {
          ring.found = true;
          ring.rect = context.ToRenderer(n.rect);
          if (stop.link >= 0) ring.rect = LinkInRenderer(stop, ring.rect);
          ring.clipped = n.clipped;
          if (n.clipped) ring.clip = context.ToRenderer(n.clip);
          ring.scale = context.mapping.scale;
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
  if (ring.found) DrawRing(renderer_, ring);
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
