#include "platform/widgets/ContentSizeFitter.h"

#include "platform/host/GameObject.h"

namespace Engine {

void ContentSizeFitter::SetFit(FitMode horizontal, FitMode vertical) {
  horizontalFit_ = horizontal;
  verticalFit_ = vertical;
  LayoutRebuilder::MarkLayoutForRebuild(gameObject());
}

void ContentSizeFitter::Fit(RectAxis axis, FitMode mode) {
  if (mode == FitMode::Unconstrained) return;
  float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(gameObject(), axis)
                                        : LayoutUtility::GetPreferredSize(gameObject(), axis);
  RectTransform::Of(gameObject())->SetSizeWithCurrentAnchors(axis, size);
}

}  // namespace Engine
