#include "platform/widgets/Image.h"

#include <algorithm>

namespace Engine {

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.f, 1.f); }

void Image::Draw(UiDrawContext& context, const Rect& canvasRect) {
  Color c = DrawColor(context);
  if (c.a <= 0) return;
  Rect r = context.ToRenderer(canvasRect);
  if (r.width <= 0 || r.height <= 0) return;
  float fill = std::clamp(fillAmount_, 0.f, 1.f);
  bool filled = type_ == ImageType::Filled && fillMethod_ != FillMethod::None;
  if (filled && fill <= 0) return;

  if (sprite_.empty()) {
    // A plain rectangle: linear fills cut the rectangle; a radial fill needs a picture.
    if (filled && fillMethod_ == FillMethod::Horizontal) {
      if (fillOrigin_ == 1) r.x += r.width * (1 - fill);
      r.width *= fill;
    } else if (filled && fillMethod_ == FillMethod::Vertical) {
      if (fillOrigin_ != 1) r.y += r.height * (1 - fill);  // renderer y is down: bottom origin
      r.height *= fill;
    }
    context.renderer.FillRect(r, c, cornerRadius_ * context.mapping.scale);
    return;
  }

  TextureHandle texture = context.renderer.LoadTexture(sprite_.FullPath());
  if (!texture) return;
  TextureDrawOptions options;
  if (filled) {
    options.fill = fillMethod_;
    options.fillAmount = fill;
    options.fillOrigin = fillOrigin_;
    options.fillClockwise = fillClockwise_;
  }
  if (type_ == ImageType::Sliced) {
    options.borderLeft = sliceBorder_.x;
    options.borderBottom = sliceBorder_.y;
    options.borderRight = sliceBorder_.z;
    options.borderTop = sliceBorder_.w;
    options.borderScale = context.mapping.scale;
  } else if (preserveAspect_) {
    Vector2 size = context.renderer.TextureSize(texture);
    if (size.x > 0 && size.y > 0) {
      float s = std::min(r.width / size.x, r.height / size.y);
      float w = size.x * s, h = size.y * s;
      r = {r.x + (r.width - w) / 2, r.y + (r.height - h) / 2, w, h};
    }
  }
  context.renderer.DrawTexture(texture, r, c, options);
}

}  // namespace Engine
