// A picker of one option among a list: shows the chosen option in its caption and, when tapped,
// opens a list of every option above the rest of the screen; tapping an option selects it and
// closes the list, tapping anywhere else just closes it. value is the index of the chosen
// option; setting it raises onValueChanged when it changes (SetValueWithoutNotify never does).
//
// The open list is made in code under the root canvas (so it is drawn on top), styled by the
// item fields; it scrolls when there are more than maxVisibleItems options. Main thread only.
//
//   dropdown->ClearOptions();
//   dropdown->AddOptions({"English", "Русский", "Bahasa Indonesia"});
//   dropdown->onValueChanged.AddListener(this, [this](int i) { SetLanguage(i); });
#pragma once

#include <string>
#include <vector>

#include "platform/host/Event.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Selectable.h"
#include "platform/widgets/Text.h"

namespace Engine {

struct DropdownOption {
  std::string text;
  AssetPath image;
  static void Describe(FieldBuilder<DropdownOption>& f) {
    f.Field("text", &DropdownOption::text).Field("image", &DropdownOption::image);
  }
  friend bool operator==(const DropdownOption&, const DropdownOption&) = default;
};

class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  static void Describe(FieldBuilder<Dropdown>& f) {
    f.Inherit<Selectable>()
        .Field("options", &Dropdown::options_)
        .Field("value", &Dropdown::value_)
        .Field("captionText", &Dropdown::captionText_)
        .Field("captionImage", &Dropdown::captionImage_)
        .Field("itemHeight", &Dropdown::itemHeight_)
        .Field("itemFontSize", &Dropdown::itemFontSize_)
        .Field("maxVisibleItems", &Dropdown::maxVisibleItems_)
        .Field("listColor", &Dropdown::listColor_)
        .Field("itemColor", &Dropdown::itemColor_)
        .Field("selectedItemColor", &Dropdown::selectedItemColor_)
        .Field("itemTextColor", &Dropdown::itemTextColor_);
  }

  Event<int> onValueChanged;

  const std::vector<DropdownOption>& options() const { return options_; }
  void ClearOptions();
  void AddOptions(const std::vector<std::string>& texts);
  void AddOptionData(const std::vector<DropdownOption>& options);
  void SetOptions(std::vector<DropdownOption> options);

  int value() const { return value_; }
  // Clamped to the options (0 when there are none).
  void SetValue(int index);
  void SetValueWithoutNotify(int index);
  // Shows the chosen option's text and image in the caption.
  void RefreshShownValue();

  Text* captionText() const { return captionText_.Get(); }
  void SetCaptionText(Text* t) { captionText_ = t; }
  Image* captionImage() const { return captionImage_.Get(); }
  void SetCaptionImage(Image* i) { captionImage_ = i; }

  // The open list.
  void Show();
  void Hide();
  bool IsExpanded() const { return static_cast<bool>(list_); }
  // The open list's item objects, in option order (empty when closed); for tests and scripts.
  std::vector<GameObject*> ListItems() const;

  void OnPointerClick(const PointerEventData& event) override;

 protected:
  void OnCreate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  int Clamp(int index) const;
  void Set(int index, bool notify);
  void Choose(int index);

  std::vector<DropdownOption> options_;
  int value_ = 0;
  Ref<Text> captionText_;
  Ref<Image> captionImage_;
  float itemHeight_ = 96;
  float itemFontSize_ = 40;
  int maxVisibleItems_ = 6;
  Color listColor_{1, 1, 1, 1};
  Color itemColor_{1, 1, 1, 1};
  Color selectedItemColor_{0.85f, 0.9f, 1, 1};
  Color itemTextColor_{0.15f, 0.15f, 0.15f, 1};

  Ref<GameObject> blocker_;
  Ref<GameObject> list_;
  std::vector<Ref<GameObject>> items_;
};

}  // namespace Engine
