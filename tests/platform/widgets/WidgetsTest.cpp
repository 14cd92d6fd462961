#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/widgets/Dropdown.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"

using namespace Engine;
using Engine::Testing::UiTest;

namespace {
class WidgetsTest : public UiTest {};
}  // namespace

TEST_F(WidgetsTest, ToggleNotifiesOnlyOnChange) {
  GameObject* go = MakeImage("sound", nullptr, 100, 100, 200, 200);
  GameObject* check = MakeImage("check", go, 50, 50, 100, 100);
  auto* toggle = go->AddComponent<Toggle>();
  toggle->SetGraphic(check->GetComponent<Image>());
  std::vector<bool> heard;
  toggle->onValueChanged.AddListener([&](bool on) { heard.push_back(on); });

  EXPECT_FALSE(check->GetComponent<Image>()->enabled()) << "off: the check mark is hidden";
  toggle->SetIsOn(false);  // no change
  toggle->SetIsOn(true);
  toggle->SetIsOn(true);  // no change
  EXPECT_EQ(heard, (std::vector<bool>{true}));
  EXPECT_TRUE(check->GetComponent<Image>()->enabled());

  toggle->SetIsOnWithoutNotify(false);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(check->GetComponent<Image>()->enabled());
  EXPECT_EQ(heard.size(), 1u);

  Tap({150, 150});  // on the check mark, a child: the toggle gets the click
  EXPECT_EQ(heard, (std::vector<bool>{true, true}));
  toggle->SetInteractable(false);
  Tap({150, 150});
  EXPECT_TRUE(toggle->isOn());
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(WidgetsTest, DropdownOpensAListAndNotifiesTheChosenIndex) {
  GameObject* go = MakeImage("language", nullptr, 200, 1000, 600, 100);
  GameObject* caption = Make("caption", go, 0, 0, 600, 100);
  auto* captionText = caption->AddComponent<Text>();
  captionText->SetRaycastTarget(false);
  auto* dropdown = go->AddComponent<Dropdown>();
  dropdown->SetCaptionText(captionText);
  dropdown->AddOptions({"English", "Русский", "Bahasa Indonesia"});
  std::vector<int> chosen;
  dropdown->onValueChanged.AddListener([&](int i) { chosen.push_back(i); });
  EXPECT_EQ(captionText->text(), "English");

  Tap({500, 1050});
  ASSERT_TRUE(dropdown->IsExpanded());
  auto items = dropdown->ListItems();
  ASSERT_EQ(items.size(), 3u);
  // The list hangs below the dropdown, one item per option.
  Rect first = RectTransform::CanvasRectOf(items[0]);
  EXPECT_EQ(first.yMax(), 1000);
  EXPECT_EQ(first.width, 600);
  EXPECT_EQ(items[1]->GetComponentInChildren<Text>()->text(), "Русский");

  ASSERT_TRUE(events().TapObject(items[2]).ok);
  host.RunFrame();
  EXPECT_EQ(chosen, (std::vector<int>{2}));
  EXPECT_EQ(dropdown->value(), 2);
  EXPECT_EQ(captionText->text(), "Bahasa Indonesia");
  EXPECT_FALSE(dropdown->IsExpanded());

  // A tap beside the open list closes it without a change.
  Tap({500, 1050});
  ASSERT_TRUE(dropdown->IsExpanded());
  Tap({1000, 1800});
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(chosen.size(), 1u);

  // Choosing the option already chosen is no change either.
  Tap({500, 1050});
  ASSERT_TRUE(events().TapObject(dropdown->ListItems()[2]).ok);
  host.RunFrame();
  EXPECT_EQ(chosen.size(), 1u);
  host.RunFrame();
  EXPECT_TRUE(host.FindByPath("Dropdown List").empty()) << "the closed list is destroyed";
}

TEST_F(WidgetsTest, DropdownValueIsClampedAndOptionsCanBeReplaced) {
  GameObject* go = MakeImage("dd", nullptr, 0, 0, 400, 100);
  auto* captionText = Make("caption", go, 0, 0, 400, 100)->AddComponent<Text>();
  auto* dropdown = go->AddComponent<Dropdown>();
  dropdown->SetCaptionText(captionText);
  std::vector<int> chosen;
  dropdown->onValueChanged.AddListener([&](int i) { chosen.push_back(i); });
  dropdown->SetValue(3);  // no options: stays 0
  EXPECT_EQ(dropdown->value(), 0);
  dropdown->AddOptions({"a", "b"});
  dropdown->SetValue(7);
  EXPECT_EQ(dropdown->value(), 1);
  EXPECT_EQ(captionText->text(), "b");
  dropdown->SetValueWithoutNotify(0);
  EXPECT_EQ(captionText->text(), "a");
  dropdown->ClearOptions();
  EXPECT_EQ(dropdown->value(), 0);
  EXPECT_EQ(captionText->text(), "");
  EXPECT_EQ(chosen, (std::vector<int>{1}));
}

TEST_F(WidgetsTest, DropdownListOpensAboveWhenThereIsNoRoomBelow) {
  GameObject* go = MakeImage("dd", nullptr, 0, 100, 400, 100);
  auto* dropdown = go->AddComponent<Dropdown>();
  dropdown->AddOptions({"a", "b", "c"});
  dropdown->Show();
  auto items = dropdown->ListItems();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(RectTransform::CanvasRectOf(items[2]).y, 200) << "the list ends at the dropdown's top edge";
  EXPECT_EQ(RectTransform::CanvasRectOf(items[0]).yMax(), 200 + 3 * 96);
}

TEST_F(WidgetsTest, SliderClampsMovesItsFillAndFollowsThePointer) {
  GameObject* go = MakeImage("bar", nullptr, 100, 100, 800, 50);
  GameObject* area = Make("fill area", go, 0, 0, 800, 50);
  GameObject* fill = host.CreateObject("fill", area);
  auto* fillRect = fill->AddComponent<RectTransform>();
  fill->AddComponent<Image>()->SetRaycastTarget(false);
  auto* slider = go->AddComponent<Slider>();
  slider->SetFillRect(fillRect);
  std::vector<float> heard;
  slider->onValueChanged.AddListener([&](float v) { heard.push_back(v); });

  EXPECT_EQ(fillRect->anchorMax().x, 0);
  slider->SetValue(0.25f);
  EXPECT_EQ(RectTransform::CanvasRectOf(fill), (Rect{100, 100, 200, 50}));
  slider->SetValue(2);  // clamped to the maximum
  slider->SetValue(1);  // no change
  EXPECT_EQ(slider->value(), 1);
  EXPECT_EQ(heard, (std::vector<float>{0.25f, 1}));

  Tap({300, 120});  // a quarter along the fill area
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  Drag({300, 120}, {700, 125});
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);

  slider->SetRange(0, 10);
  slider->SetWholeNumbers(true);
  slider->SetValue(3.4f);
  EXPECT_EQ(slider->value(), 3);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.3f);
}

TEST_F(WidgetsTest, FilledImageSliderSetsTheFillAmountInstead) {
  GameObject* go = Make("bar", nullptr, 0, 0, 800, 50);
  GameObject* fill = host.CreateObject("fill", go);
  RectTransform::Of(fill);
  auto* image = fill->AddComponent<Image>();
  image->SetType(ImageType::Filled);
  auto* slider = go->AddComponent<Slider>();
  slider->SetFillRect(fill->GetComponent<RectTransform>());
  slider->SetValue(0.4f);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.4f);
  EXPECT_EQ(RectTransform::CanvasRectOf(fill).width, 800);
}
