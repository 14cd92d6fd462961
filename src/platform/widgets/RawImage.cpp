#include "platform/widgets/RawImage.h"

namespace Engine {

std::shared_ptr<Texture> RawImage::texture() const {
  if (texture_) return texture_;
  if (texturePath_.empty()) return nullptr;
  if (!authored_ || authored_->key() != texturePath_.FullPath()) authored_ = Texture::FromFile(texturePath_.FullPath());
  return authored_;
}

void RawImage::Draw(UiDrawContext& context, const Rect& canvasRect) {
  Color c = DrawColor(context);
  if (c.a <= 0) return;
  std::shared_ptr<Texture> t = texture();
  if (!t) return;
  TextureHandle handle = t->Resolve(context.renderer);
  if (!handle) return;
  Rect r = context.ToRenderer(canvasRect);
  TextureDrawOptions options;
  if (!(uvRect_ == Vector4{0, 0, 1, 1})) {
    Vector2 size = context.renderer.TextureSize(handle);
    // uvRect is y-up; picture rows run top to bottom.
    options.source = {uvRect_.x * size.x, (1 - uvRect_.y - uvRect_.w) * size.y, uvRect_.z * size.x, uvRect_.w * size.y};
  }
  context.renderer.DrawTexture(handle, r, c, options);
}

}  // namespace Engine
