// A picture from the assets folder, or a plain (optionally rounded) rectangle in its colour when
// it has none. It can show only part of itself (imageType Filled: a progress bar, a star rating,
// a radial timer), stretch as a nine-slice (Sliced), and keep the picture's aspect inside its
// rectangle. (The field is "imageType" in scene files: "type" names the component there.)
// Main thread only.
//
//   image->SetSprite(AssetPath{"pictures/flag_ru.png"});
//   stars->SetFillAmount(rating / 5.0f);
#pragma once

#include "platform/render/Renderer.h"
#include "platform/widgets/Graphic.h"

namespace Engine {

enum class ImageType { Simple, Sliced, Filled };

template <>
struct EnumNames<ImageType> {
  static constexpr std::pair<const char*, ImageType> values[] = {
      {"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}, {"Filled", ImageType::Filled}};
};
template <>
struct EnumNames<FillMethod> {
  static constexpr std::pair<const char*, FillMethod> values[] = {{"None", FillMethod::None},
                                                                  {"Horizontal", FillMethod::Horizontal},
                                                                  {"Vertical", FillMethod::Vertical},
                                                                  {"Radial360", FillMethod::Radial360}};
};

class Image : public Graphic {
 public:
  static void Describe(FieldBuilder<Image>& f) {
    f.Inherit<Graphic>()
        .Field("sprite", &Image::sprite_)
        .Field("imageType", &Image::type_)
        .Field("fillMethod", &Image::fillMethod_)
        .Field("fillAmount", &Image::fillAmount_)
        .Field("fillOrigin", &Image::fillOrigin_)
        .Field("fillClockwise", &Image::fillClockwise_)
        .Field("preserveAspect", &Image::preserveAspect_)
        .Field("cornerRadius", &Image::cornerRadius_)
        .Field("sliceBorder", &Image::sliceBorder_);
  }

  const AssetPath& sprite() const { return sprite_; }
  void SetSprite(AssetPath sprite) { sprite_ = std::move(sprite); }
  ImageType type() const { return type_; }
  void SetType(ImageType t) { type_ = t; }
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m) { fillMethod_ = m; }
  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1.
  void SetFillAmount(float amount);
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int origin) { fillOrigin_ = origin; }
  bool fillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool on) { fillClockwise_ = on; }
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool on) { preserveAspect_ = on; }
  float cornerRadius() const { return cornerRadius_; }  // reference pixels; plain rectangles only
  void SetCornerRadius(float r) { cornerRadius_ = r; }
  // Nine-slice borders in picture pixels: x left, y bottom, z right, w top.
  Vector4 sliceBorder() const { return sliceBorder_; }
  void SetSliceBorder(Vector4 b) { sliceBorder_ = b; }

  void Draw(UiDrawContext& context, const Rect& canvasRect) override;

 private:
  AssetPath sprite_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  float fillAmount_ = 1;
  int fillOrigin_ = 0;
  bool fillClockwise_ = true;
  bool preserveAspect_ = false;
  float cornerRadius_ = 0;
  Vector4 sliceBorder_;
};

}  // namespace Engine
