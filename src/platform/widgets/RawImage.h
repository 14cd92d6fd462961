// A texture drawn as it is: from a file under the assets folder (authored) or one set in code
// (a downloaded picture, see Texture). uvRect picks the part shown, as fractions of the picture
// (0, 0, 1, 1 shows all; y-up). Main thread only.
#pragma once

#include <memory>

#include "platform/widgets/Graphic.h"
#include "platform/widgets/Texture.h"

namespace Engine {

class RawImage : public Graphic {
 public:
  static void Describe(FieldBuilder<RawImage>& f) {
    f.Inherit<Graphic>().Field("texture", &RawImage::texturePath_).Field("uvRect", &RawImage::uvRect_);
  }

  // The texture set in code, else the authored file; null when there is neither.
  std::shared_ptr<Texture> texture() const;
  void SetTexture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }
  Vector4 uvRect() const { return uvRect_; }
  void SetUvRect(Vector4 uv) { uvRect_ = uv; }

  void Draw(UiDrawContext& context, const Rect& canvasRect) override;

 private:
  AssetPath texturePath_;
  std::shared_ptr<Texture> texture_;
  mutable std::shared_ptr<Texture> authored_;
  Vector4 uvRect_{0, 0, 1, 1};  // x, y, width, height
};

}  // namespace Engine
