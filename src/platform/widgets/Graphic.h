// The base of everything a UI tree draws (Image, RawImage, Text): a colour with alpha, whether
// taps may hit it, and the draw call the UiRenderer makes.
//
// The colour drawn is color times tint, its alpha also times the alpha of enclosing input
// groups; tint is the state colour a Selectable (Button, Toggle...) puts on its target graphic,
// kept apart from color so a fade tween and a pressed button do not overwrite each other.
// A disabled Graphic is neither drawn nor hit. Main thread only.
#pragma once

#include "platform/host/Component.h"
#include "platform/host/Math.h"
#include "platform/render/Renderer.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/widgets/RectTransform.h"

namespace Engine {

// What a graphic draws with: the renderer, the mapping of its canvas to the output, and the
// alpha inherited from input groups.
struct UiDrawContext {
  Renderer& renderer;
  CanvasMapping mapping;
  float outputHeight = 0;
  float alpha = 1;

  // A canvas-space rectangle (y-up) as renderer pixels (y-down).
  Rect ToRenderer(const Rect& canvasRect) const {
    Rect r = mapping.ToOutput(canvasRect);
    return {r.x, outputHeight - (r.y + r.height), r.width, r.height};
  }
};

class Graphic : public Behaviour {
 public:
  static void Describe(FieldBuilder<Graphic>& f) {
    f.Field("color", &Graphic::color_).Field("raycastTarget", &Graphic::raycastTarget_);
  }

  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  // Changes only the alpha of color.
  void SetAlpha(float a) { color_.a = a; }
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on) { raycastTarget_ = on; }

  Color tint() const { return tint_; }
  void SetTint(Color c) { tint_ = c; }

  RectTransform* rectTransform() { return RectTransform::Of(gameObject()); }

  // Draws into canvasRect (the object's rectangle in canvas space). The base draws nothing.
  virtual void Draw(UiDrawContext& context, const Rect& canvasRect);

 protected:
  // color x tint, alpha also x the context's.
  Color DrawColor(const UiDrawContext& context) const;

  Color color_{1, 1, 1, 1};
  bool raycastTarget_ = true;
  Color tint_{1, 1, 1, 1};
};

}  // namespace Engine
