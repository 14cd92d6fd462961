#include "platform/widgets/Dropdown.h"

#include <algorithm>

#include "platform/host/GameObject.h"
#include "platform/host/Host.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/ScrollRect.h"

namespace Engine {

void Dropdown::OnCreate() {
  Selectable::OnCreate();
  value_ = Clamp(value_);
  RefreshShownValue();
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  Hide();
}

void Dropdown::OnDestroy() { Hide(); }

int Dropdown::Clamp(int index) const {
  if (options_.empty()) return 0;
  return std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
}

void Dropdown::ClearOptions() {
  options_.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& t : texts) options_.push_back({t, {}});
  RefreshShownValue();
}

void Dropdown::AddOptionData(const std::vector<DropdownOption>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
  RefreshShownValue();
}

void Dropdown::SetOptions(std::vector<DropdownOption> options) {
  options_ = std::move(options);
  value_ = Clamp(value_);
  RefreshShownValue();
}

void Dropdown::Set(int index, bool notify) {
  index = Clamp(index);
  if (index == value_) return;
  value_ = index;
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::SetValue(int index) { Set(index, true); }
void Dropdown::SetValueWithoutNotify(int index) { Set(index, false); }

void Dropdown::RefreshShownValue() {
  const DropdownOption* shown = options_.empty() ? nullptr : &options_[static_cast<size_t>(Clamp(value_))];
  if (Text* t = captionText_.Get()) t->SetText(shown ? shown->text : std::string());
  if (Image* i = captionImage_.Get()) {
    bool has = shown && !shown->image.empty();
    if (has) i->SetSprite(shown->image);
    i->SetEnabled(has);
  }
}

void Dropdown::OnPointerClick(const PointerEventData&) {
  if (!IsInteractable()) return;
  if (IsExpanded()) Hide();
  else Show();
}

std::vector<GameObject*> Dropdown::ListItems() const {
  std::vector<GameObject*> out;
  for (const auto& r : items_)
    if (GameObject* g = r.Get()) out.push_back(g);
  return out;
}

void Dropdown::Show() {
  if (IsExpanded() || options_.empty() || !isActiveAndEnabled()) return;
  Host& host = Host::Current();
  Canvas* canvas = RectTransform::RootCanvasOf(gameObject());
  GameObject* layer = canvas ? canvas->gameObject() : gameObject()->root();
  Rect canvasRect = canvas ? canvas->CanvasRect() : RectTransform::CanvasRectOf(layer);
  Rect own = RectTransform::CanvasRectOf(gameObject());

  // A full-canvas catcher under the list: a tap beside the list closes it.
  GameObject* blocker = host.CreateObject("Blocker", layer);
  RectTransform::Of(blocker);
  blocker->AddComponent<Image>()->SetColor({0, 0, 0, 0});
  auto* catcher = blocker->AddComponent<Button>();
  catcher->onClick.AddListener(this, [this] { Hide(); });
  catcher->SetNavigable(false);  // the keyboard closes the list by choosing, not by a tap beside it
  blocker_ = blocker;

  int count = static_cast<int>(options_.size());
  int visible = std::max(1, std::min(count, maxVisibleItems_));
  float height = visible * itemHeight_;
  // Below the dropdown when it fits, else above it.
  float top = own.y;
  if (top - height < canvasRect.y) top = std::min(own.yMax() + height, canvasRect.yMax());

  GameObject* list = host.CreateObject("Dropdown List", layer);
  RectTransform* listRect = RectTransform::Of(list);
  listRect->SetAnchors({0, 0}, {0, 0});
  listRect->SetPivot({0, 1});
  listRect->SetSizeDelta({own.width, height});
  listRect->SetAnchoredPosition({own.x - canvasRect.x, top - canvasRect.y});
  list->AddComponent<Image>()->SetColor(listColor_);
  list_ = list;

  GameObject* content = host.CreateObject("Content", list);
  RectTransform* contentRect = RectTransform::Of(content);
  contentRect->SetAnchors({0, 1}, {1, 1});
  contentRect->SetPivot({0.5f, 1});
  contentRect->SetSizeDelta({0, count * itemHeight_});
  if (count > visible) {
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->SetContent(contentRect);
  }

  items_.clear();
  for (int i = 0; i < count; ++i) {
    const DropdownOption& option = options_[static_cast<size_t>(i)];
    GameObject* item = host.CreateObject("Item " + std::to_string(i), content);
    RectTransform* itemRect = RectTransform::Of(item);
    itemRect->SetAnchors({0, 1}, {1, 1});
    itemRect->SetPivot({0.5f, 1});
    itemRect->SetSizeDelta({0, itemHeight_});
    itemRect->SetAnchoredPosition({0, -i * itemHeight_});
    item->AddComponent<Image>()->SetColor(i == value_ ? selectedItemColor_ : itemColor_);
    auto* choice = item->AddComponent<Button>();
    choice->onClick.AddListener(this, [this, i] { Choose(i); });
    choice->SetFocusFirst(i == value_);  // the keyboard's focus starts on the chosen option

    float left = 24;
    if (!option.image.empty()) {
      GameObject* icon = host.CreateObject("Image", item);
      RectTransform* iconRect = RectTransform::Of(icon);
      float side = itemHeight_ * 0.7f;
      iconRect->SetAnchors({0, 0.5f}, {0, 0.5f});
      iconRect->SetSizeDelta({side, side});
      iconRect->SetAnchoredPosition({left + side / 2, 0});
      auto* image = icon->AddComponent<Image>();
      image->SetSprite(option.image);
      image->SetPreserveAspect(true);
      image->SetRaycastTarget(false);
      left += side + 16;
    }
    GameObject* label = host.CreateObject("Label", item);
    RectTransform* labelRect = RectTransform::Of(label);
    labelRect->SetOffsets({left, 0}, {-24, 0});
    auto* text = label->AddComponent<Text>();
    text->SetText(option.text);
    text->SetFontSize(itemFontSize_);
    text->SetColor(itemTextColor_);
    text->SetAlignment(HorizontalAlignment::Left, VerticalAlignment::Middle);
    text->SetWordWrap(false);
    text->SetOverflow(TextOverflow::Ellipsis);
    text->SetRaycastTarget(false);
    items_.emplace_back(item);
  }
}

void Dropdown::Hide() {
  for (Ref<GameObject>* r : {&list_, &blocker_}) {
    if (GameObject* g = r->Get()) {
      g->SetActive(false);
      Host::Current().Destroy(g);
    }
    *r = nullptr;
  }
  items_.clear();
}

void Dropdown::Choose(int index) {
  Hide();
  SetValue(index);
}

}  // namespace Engine
