#include "platform/widgets/VerticalLayoutGroup.h"

#include <algorithm>

#include "platform/host/GameObject.h"
#include "platform/widgets/LayoutElement.h"

namespace Engine {
namespace {

float AlignX(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperCenter: case TextAnchor::MiddleCenter: case TextAnchor::LowerCenter: return 0.5f;
    case TextAnchor::UpperRight: case TextAnchor::MiddleRight: case TextAnchor::LowerRight: return 1;
    default: return 0;
  }
}

// From the top: 0 upper, 0.5 middle, 1 lower.
float AlignY(TextAnchor a) {
  switch (a) {
    case TextAnchor::MiddleLeft: case TextAnchor::MiddleCenter: case TextAnchor::MiddleRight: return 0.5f;
    case TextAnchor::LowerLeft: case TextAnchor::LowerCenter: case TextAnchor::LowerRight: return 1;
    default: return 0;
  }
}

}  // namespace

bool LayoutElement::Ignores(const GameObject* object) {
  for (LayoutElement* e : object->GetComponents<LayoutElement>())
    if (e->enabled() && e->ignoreLayout()) return true;
  return false;
}

void VerticalLayoutGroup::OnDisable() {
  // Without this group the parent's layout (if any) sees a different preferred size.
  if (gameObject()->parent()) LayoutRebuilder::MarkLayoutForRebuild(gameObject()->parent());
}

void VerticalLayoutGroup::CollectChildren() {
  children_.clear();
  for (const auto& child : gameObject()->children()) {
    if (child->IsDestroyed() || !child->activeSelf() || LayoutElement::Ignores(child.get())) continue;
    children_.emplace_back(child.get());
  }
}

VerticalLayoutGroup::Sizes VerticalLayoutGroup::ChildSizes(GameObject* child, int axis) const {
  RectAxis a = axis ? RectAxis::Vertical : RectAxis::Horizontal;
  bool control = axis ? childControlHeight_ : childControlWidth_;
  bool expand = axis ? childForceExpandHeight_ : childForceExpandWidth_;
  Sizes s;
  if (control) {
    s.min = LayoutUtility::GetMinSize(child, a);
    if (LayoutUtility::HasPreferredSize(child, a)) {
      s.preferred = LayoutUtility::GetPreferredSize(child, a);
    } else {
      // Nothing on the child has an opinion: it keeps the size it has.
      Rect r = RectTransform::CanvasRectOf(child);
      s.preferred = std::max(s.min, axis ? r.height : r.width);
    }
    s.flexible = LayoutUtility::GetFlexibleSize(child, a);
  } else {
    Rect r = RectTransform::CanvasRectOf(child);
    s.min = s.preferred = axis ? r.height : r.width;
  }
  if (expand) s.flexible = std::max(s.flexible, 1.f);
  return s;
}

void VerticalLayoutGroup::CalcAlongAxis(int axis) {
  float pad = axis ? padding_.top + padding_.bottom : padding_.left + padding_.right;
  Sizes total;
  int n = 0;
  for (const auto& ref : children_) {
    GameObject* child = ref.Get();
    if (!child) continue;
    Sizes s = ChildSizes(child, axis);
    if (axis == 1) {
      total.min += s.min;
      total.preferred += s.preferred;
      total.flexible += s.flexible;
    } else {
      total.min = std::max(total.min, s.min);
      total.preferred = std::max(total.preferred, s.preferred);
      total.flexible = std::max(total.flexible, s.flexible);
    }
    ++n;
  }
  if (axis == 1 && n > 1) {
    total.min += spacing_ * (n - 1);
    total.preferred += spacing_ * (n - 1);
  }
  total.min += pad;
  total.preferred = std::max(total.preferred + pad, total.min);
  totals_[axis] = total;
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  CollectChildren();
  CalcAlongAxis(0);
}

void VerticalLayoutGroup::CalculateLayoutInputVertical() {
  CollectChildren();
  CalcAlongAxis(1);
}

void VerticalLayoutGroup::SetLayoutHorizontal() {
  CollectChildren();
  SetChildrenAlongAxis(0);
}

void VerticalLayoutGroup::SetLayoutVertical() {
  CollectChildren();
  CalcAlongAxis(1);
  SetChildrenAlongAxis(1);
}

void VerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
  Rect own = RectTransform::CanvasRectOf(gameObject());
  if (axis == 0) {
    float inner = own.width - padding_.left - padding_.right;
    for (const auto& ref : children_) {
      GameObject* child = ref.Get();
      if (!child) continue;
      RectTransform* rt = RectTransform::Of(child);
      Sizes s = ChildSizes(child, 0);
      float width;
      if (childControlWidth_) width = std::max(s.min, s.flexible > 0 ? inner : std::min(inner, s.preferred));
      else width = rt->CanvasRect().width;
      float start = padding_.left + (inner - width) * AlignX(childAlignment_);
      rt->SetInsetAndSizeFromParentEdge(RectEdge::Left, start, width);
    }
    return;
  }

  float size = own.height;
  const Sizes& total = totals_[1];
  float inner = size - padding_.top - padding_.bottom;
  float position = padding_.top;
  if (total.flexible == 0 && total.preferred < size)
    position += (inner - (total.preferred - padding_.top - padding_.bottom)) * AlignY(childAlignment_);
  float lerp = 0;
  if (total.min != total.preferred) lerp = std::clamp((size - total.min) / (total.preferred - total.min), 0.f, 1.f);
  float flexibleShare = 0;
  if (size > total.preferred && total.flexible > 0) flexibleShare = (size - total.preferred) / total.flexible;
  for (const auto& ref : children_) {
    GameObject* child = ref.Get();
    if (!child) continue;
    RectTransform* rt = RectTransform::Of(child);
    Sizes s = ChildSizes(child, 1);
    float cell = s.min + (s.preferred - s.min) * lerp + s.flexible * flexibleShare;
    if (childControlHeight_) {
      rt->SetInsetAndSizeFromParentEdge(RectEdge::Top, position, cell);
    } else {
      float height = rt->CanvasRect().height;
      rt->SetInsetAndSizeFromParentEdge(RectEdge::Top, position + (cell - height) * AlignY(childAlignment_), height);
    }
    position += cell + spacing_;
  }
}

}  // namespace Engine
