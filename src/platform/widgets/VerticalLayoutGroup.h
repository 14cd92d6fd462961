// Stacks the active children of its object from top to bottom, with padding and spacing.
//
// With childControlHeight each child gets its preferred height (a Text's height at its width, a
// LayoutElement's, a nested group's; a child with no layout element keeps its own height),
// plus a share of spare room when childForceExpandHeight is on; without it children keep their
// heights and are only placed. Widths: with childControlWidth each child gets the inner width
// (childForceExpandWidth) or its preferred width; otherwise it keeps its width and is aligned
// by childAlignment. The group reports its own preferred size (for a ContentSizeFitter or an
// enclosing group).
//
// Defaults: control width and height on, force-expand width on, force-expand height off.
// Layout runs by itself when something marks it (text changes, children shown or hidden); the
// four steps can also be called directly, in any order, as screens that re-stack do:
//   group->CalculateLayoutInputVertical();  group->CalculateLayoutInputHorizontal();
//   group->SetLayoutVertical();             group->SetLayoutHorizontal();
// or group->ForceRebuild() for all of it. Main thread only.
#pragma once

#include <vector>

#include "platform/host/Component.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/widgets/Layout.h"

namespace Engine {

// Padding in reference pixels.
struct RectPadding {
  float left = 0, right = 0, top = 0, bottom = 0;
  static void Describe(FieldBuilder<RectPadding>& f) {
    f.Field("left", &RectPadding::left).Field("right", &RectPadding::right).Field("top", &RectPadding::top).Field("bottom", &RectPadding::bottom);
  }
  friend bool operator==(const RectPadding&, const RectPadding&) = default;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
template <>
struct EnumNames<TextAnchor> {
  static constexpr std::pair<const char*, TextAnchor> values[] = {
      {"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter},
      {"UpperRight", TextAnchor::UpperRight},   {"MiddleLeft", TextAnchor::MiddleLeft},
      {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
      {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter},
      {"LowerRight", TextAnchor::LowerRight}};
};

class VerticalLayoutGroup : public Behaviour, public ILayoutGroup, public ILayoutElement {
 public:
  static void Describe(FieldBuilder<VerticalLayoutGroup>& f) {
    f.Field("padding", &VerticalLayoutGroup::padding_)
        .Field("spacing", &VerticalLayoutGroup::spacing_)
        .Field("childAlignment", &VerticalLayoutGroup::childAlignment_)
        .Field("childControlWidth", &VerticalLayoutGroup::childControlWidth_)
        .Field("childControlHeight", &VerticalLayoutGroup::childControlHeight_)
        .Field("childForceExpandWidth", &VerticalLayoutGroup::childForceExpandWidth_)
        .Field("childForceExpandHeight", &VerticalLayoutGroup::childForceExpandHeight_);
  }

  RectPadding padding() const { return padding_; }
  void SetPadding(RectPadding p) { padding_ = p; MarkForRebuild(); }
  float spacing() const { return spacing_; }
  void SetSpacing(float s) { spacing_ = s; MarkForRebuild(); }
  TextAnchor childAlignment() const { return childAlignment_; }
  void SetChildAlignment(TextAnchor a) { childAlignment_ = a; MarkForRebuild(); }
  void SetChildControl(bool width, bool height) { childControlWidth_ = width, childControlHeight_ = height; MarkForRebuild(); }
  void SetChildForceExpand(bool width, bool height) { childForceExpandWidth_ = width, childForceExpandHeight_ = height; MarkForRebuild(); }

  // Schedules this group's layout for the next flush; ForceRebuild runs it now.
  void MarkForRebuild() { LayoutRebuilder::MarkLayoutForRebuild(gameObject()); }
  void ForceRebuild() { LayoutRebuilder::ForceRebuildLayoutImmediate(gameObject()); }

  // ILayoutElement: gathers the children and totals their sizes.
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  float minWidth() const override { return totals_[0].min; }
  float preferredWidth() const override { return totals_[0].preferred; }
  float flexibleWidth() const override { return totals_[0].flexible; }
  float minHeight() const override { return totals_[1].min; }
  float preferredHeight() const override { return totals_[1].preferred; }
  float flexibleHeight() const override { return totals_[1].flexible; }
  // ILayoutGroup: sizes and places the children.
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

 protected:
  void OnEnable() override { MarkForRebuild(); }
  void OnDisable() override;

 private:
  struct Sizes {
    float min = 0, preferred = 0, flexible = 0;
  };
  void CollectChildren();
  Sizes ChildSizes(GameObject* child, int axis) const;
  void CalcAlongAxis(int axis);
  void SetChildrenAlongAxis(int axis);

  RectPadding padding_;
  float spacing_ = 0;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
  bool childControlWidth_ = true;
  bool childControlHeight_ = true;
  bool childForceExpandWidth_ = true;
  bool childForceExpandHeight_ = false;

  std::vector<Ref<GameObject>> children_;
  Sizes totals_[2];
};

}  // namespace Engine
