// Authored size wishes for layout groups, overriding what the object's own elements (a Text)
// report: any value of 0 or more wins over theirs (priority 1); -1 leaves it to them.
// ignoreLayout takes the object out of its parent's layout group. Main thread only.
#pragma once

#include "platform/host/Component.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/widgets/Layout.h"

namespace Engine {

class LayoutElement : public Behaviour, public ILayoutElement {
 public:
  static void Describe(FieldBuilder<LayoutElement>& f) {
    f.Field("ignoreLayout", &LayoutElement::ignoreLayout_)
        .Field("minWidth", &LayoutElement::minWidth_)
        .Field("minHeight", &LayoutElement::minHeight_)
        .Field("preferredWidth", &LayoutElement::preferredWidth_)
        .Field("preferredHeight", &LayoutElement::preferredHeight_)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth_)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight_)
        .Field("layoutPriority", &LayoutElement::layoutPriority_);
  }

  bool ignoreLayout() const { return ignoreLayout_; }
  void SetIgnoreLayout(bool on) { ignoreLayout_ = on; Changed(); }
  void SetPreferredSize(float width, float height) { preferredWidth_ = width, preferredHeight_ = height; Changed(); }
  void SetMinSize(float width, float height) { minWidth_ = width, minHeight_ = height; Changed(); }
  void SetFlexibleSize(float width, float height) { flexibleWidth_ = width, flexibleHeight_ = height; Changed(); }

  float minWidth() const override { return minWidth_; }
  float preferredWidth() const override { return preferredWidth_; }
  float flexibleWidth() const override { return flexibleWidth_; }
  float minHeight() const override { return minHeight_; }
  float preferredHeight() const override { return preferredHeight_; }
  float flexibleHeight() const override { return flexibleHeight_; }
  int layoutPriority() const override { return layoutPriority_; }

  // Whether a layout group should leave this object out.
  static bool Ignores(const GameObject* object);

 protected:
  void OnEnable() override { Changed(); }
  void OnDisable() override { Changed(); }

 private:
  void Changed() { LayoutRebuilder::MarkLayoutForRebuild(gameObject()); }

  bool ignoreLayout_ = false;
  float minWidth_ = -1, minHeight_ = -1;
  float preferredWidth_ = -1, preferredHeight_ = -1;
  float flexibleWidth_ = -1, flexibleHeight_ = -1;
  int layoutPriority_ = 1;
};

}  // namespace Engine
