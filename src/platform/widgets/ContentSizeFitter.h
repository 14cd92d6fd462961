// Sizes its own rectangle to what its layout elements want: typically the content of a scroll
// view, holding a VerticalLayoutGroup, grown to the height of its stacked texts.
// Main thread only.
#pragma once

#include "platform/host/Component.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/widgets/Layout.h"

namespace Engine {

enum class FitMode { Unconstrained, MinSize, PreferredSize };
template <>
struct EnumNames<FitMode> {
  static constexpr std::pair<const char*, FitMode> values[] = {
      {"Unconstrained", FitMode::Unconstrained}, {"MinSize", FitMode::MinSize}, {"PreferredSize", FitMode::PreferredSize}};
};

class ContentSizeFitter : public Behaviour, public ILayoutSelfController {
 public:
  static void Describe(FieldBuilder<ContentSizeFitter>& f) {
    f.Field("horizontalFit", &ContentSizeFitter::horizontalFit_).Field("verticalFit", &ContentSizeFitter::verticalFit_);
  }

  FitMode horizontalFit() const { return horizontalFit_; }
  FitMode verticalFit() const { return verticalFit_; }
  void SetFit(FitMode horizontal, FitMode vertical);

  void SetLayoutHorizontal() override { Fit(RectAxis::Horizontal, horizontalFit_); }
  void SetLayoutVertical() override { Fit(RectAxis::Vertical, verticalFit_); }

 protected:
  void OnEnable() override { LayoutRebuilder::MarkLayoutForRebuild(gameObject()); }

 private:
  void Fit(RectAxis axis, FitMode mode);

  FitMode horizontalFit_ = FitMode::Unconstrained;
  FitMode verticalFit_ = FitMode::Unconstrained;
};

}  // namespace Engine
