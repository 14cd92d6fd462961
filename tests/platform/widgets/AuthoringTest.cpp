// Widgets authored in a scene file, as the app's scene authors them.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/scene/SceneLoader.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ContentSizeFitter.h"
#include "platform/widgets/Dropdown.h"
#include "platform/widgets/InputGroup.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/ScrollSnap.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "platform/widgets/VerticalLayoutGroup.h"
#include "platform/widgets/WidgetComponents.h"

using namespace Engine;
using Engine::Testing::UiTest;

namespace {

constexpr const char* kScene = R"({
  // every widget once
  "objects": [
    { "name": "Root", "components": [ { "type": "Canvas", "sortingOrder": 2 } ],
      "children": [
        { "name": "page", "components": [
            { "type": "RectTransform" },
            { "type": "InputGroup", "interactable": false },
            { "type": "Image", "color": "#336699", "imageType": "Filled", "fillMethod": "Radial360", "fillAmount": 0.9 } ],
          "children": [
            { "name": "close", "components": [
                { "type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                  "sizeDelta": [120, 120], "anchoredPosition": [-20, -20] },
                { "type": "Image" },
                { "type": "Button", "targetGraphic": "page/close", "pressedColor": [0.5, 0.5, 0.5] } ] },
            { "name": "sound", "components": [
                { "type": "Image" }, { "type": "Toggle", "isOn": true, "graphic": "sound/check" } ],
              "children": [ { "name": "check", "components": [ { "type": "Image" } ] } ] },
            { "name": "progress", "components": [
                { "type": "Slider", "fillRect": "progress/fill", "value": 0.5, "direction": "RightToLeft" } ],
              "children": [ { "name": "fill", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] } ] },
            { "name": "scroll", "components": [
                { "type": "Image" },
                { "type": "ScrollRect", "content": "scroll/content", "verticalScrollbar": "bar",
                  "movementType": "Unrestricted" } ],
              "children": [
                { "name": "content", "components": [
                    { "type": "RectTransform", "anchorMin": [0, 1], "pivot": [0.5, 1] },
                    { "type": "VerticalLayoutGroup", "spacing": 12, "padding": { "top": 8, "left": 4 },
                      "childAlignment": "UpperCenter", "childForceExpandWidth": false },
                    { "type": "ContentSizeFitter", "verticalFit": "PreferredSize" } ],
                  "children": [
                    { "name": "para", "components": [
                        { "type": "Text", "text": "Hello <b>there</b>", "fontSize": 44,
                          "horizontalAlignment": "Center", "overflow": "Ellipsis", "autoSize": false } ] } ] } ] },
            { "name": "bar", "components": [
                { "type": "Scrollbar", "handleRect": "bar/handle", "direction": "BottomToTop", "size": 0.3 } ],
              "children": [ { "name": "handle", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] } ] },
            { "name": "language", "components": [
                { "type": "Image" },
                { "type": "Dropdown", "captionText": "language/caption",
                  "options": [ { "text": "English" }, { "text": "Русский" } ], "value": 1 } ],
              "children": [ { "name": "caption", "components": [ { "type": "Text" } ] } ] },
            { "name": "pager", "components": [
                { "type": "Image" },
                { "type": "ScrollSnap", "content": "pager/panels", "nextButton": "page/close", "snapDuration": 0.1 } ],
              "children": [ { "name": "panels", "children": [ { "name": "p0" }, { "name": "p1" } ] } ] }
          ] }
      ] }
  ]
})";

class AuthoringTest : public UiTest {};

}  // namespace

TEST_F(AuthoringTest, EveryWidgetLoadsFromASceneFile) {
  TypeRegistry registry;
  RegisterWidgetComponents(registry);
  SceneLoader loader(registry, QF_SOURCE_DIR);
  loader.LoadText(host, kScene, "widgets.json");
  host.RunFrame();
  auto one = [&](const char* path) { return host.FindByPath(path).at(0); };

  EXPECT_EQ(one("Root")->GetComponent<Canvas>()->sortingOrder(), 2);
  auto* pageImage = one("page")->GetComponent<Image>();
  EXPECT_EQ(pageImage->type(), ImageType::Filled);
  EXPECT_EQ(pageImage->fillMethod(), FillMethod::Radial360);
  EXPECT_FLOAT_EQ(pageImage->color().b, 0x99 / 255.f);
  EXPECT_FALSE(one("page")->GetComponent<InputGroup>()->interactable());

  auto* close = one("close")->GetComponent<Button>();
  EXPECT_EQ(close->targetGraphic(), one("close")->GetComponent<Image>());
  EXPECT_FALSE(close->IsInteractable()) << "its page's group says no";
  EXPECT_EQ(RectTransform::CanvasRectOf(one("close")), (Rect{1080 - 20 - 120, 1920 - 20 - 120, 120, 120}));

  auto* toggle = one("sound")->GetComponent<Toggle>();
  EXPECT_TRUE(toggle->isOn());
  EXPECT_EQ(toggle->graphic(), one("check")->GetComponent<Image>());

  auto* slider = one("progress")->GetComponent<Slider>();
  EXPECT_EQ(slider->value(), 0.5f);
  EXPECT_EQ(slider->direction(), TrackDirection::RightToLeft);
  EXPECT_EQ(slider->fillRect()->anchorMin().x, 0.5f);

  auto* scroll = one("scroll")->GetComponent<ScrollRect>();
  EXPECT_EQ(scroll->content(), one("content")->GetComponent<RectTransform>());
  EXPECT_EQ(scroll->verticalScrollbar(), one("bar")->GetComponent<Scrollbar>());
  EXPECT_EQ(scroll->movementType(), ScrollMovement::Unrestricted);
  auto* group = one("content")->GetComponent<VerticalLayoutGroup>();
  EXPECT_EQ(group->spacing(), 12);
  EXPECT_EQ(group->padding(), (RectPadding{4, 0, 8, 0}));
  EXPECT_EQ(group->childAlignment(), TextAnchor::UpperCenter);
  EXPECT_EQ(one("content")->GetComponent<ContentSizeFitter>()->verticalFit(), FitMode::PreferredSize);
  auto* para = one("para")->GetComponent<Text>();
  EXPECT_EQ(para->PlainText(), "Hello there");
  EXPECT_EQ(para->horizontalAlignment(), HorizontalAlignment::Center);
  EXPECT_EQ(para->overflow(), TextOverflow::Ellipsis);
  EXPECT_EQ(RectTransform::CanvasRectOf(one("content")).height, 8 + 44 * 1.2f) << "laid out in the first frame";

  EXPECT_FLOAT_EQ(one("bar")->GetComponent<Scrollbar>()->size(), 1) << "content smaller than its view";

  auto* dropdown = one("language")->GetComponent<Dropdown>();
  EXPECT_EQ(dropdown->value(), 1);
  EXPECT_EQ(one("caption")->GetComponent<Text>()->text(), "Русский");

  auto* pager = one("pager")->GetComponent<ScrollSnap>();
  EXPECT_EQ(pager->NumberOfPanels(), 2);
  EXPECT_EQ(pager->nextButton(), close);
}

TEST_F(AuthoringTest, BadWidgetDataNamesTheField) {
  TypeRegistry registry;
  RegisterWidgetComponents(registry);
  SceneLoader loader(registry, QF_SOURCE_DIR);
  try {
    loader.LoadText(host, R"({"objects": [{"name": "x", "components": [{"type": "Image", "imageType": "Wavy"}]}]})", "bad.json");
    FAIL() << "no error";
  } catch (const SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("Wavy"), std::string::npos) << e.what();
  }
}
