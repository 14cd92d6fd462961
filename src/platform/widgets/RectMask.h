// Clips everything below its object to the object's rectangle, for drawing and for taps.
// Scroll views and pagers clip their viewports by themselves. Main thread only.
#pragma once

#include "platform/host/Component.h"
#include "platform/widgets/RectTransform.h"

namespace Engine {

class RectMask : public Behaviour {
 protected:
  void OnEnable() override {
    clipped_ = RectTransform::Of(gameObject());
    clipped_->AddClipRequest();
  }
  void OnDisable() override {
    if (RectTransform* rt = clipped_.Get()) rt->RemoveClipRequest();
    clipped_ = nullptr;
  }

 private:
  Ref<RectTransform> clipped_;
};

}  // namespace Engine
