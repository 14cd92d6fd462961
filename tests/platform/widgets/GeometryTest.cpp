#include <gtest/gtest.h>

#include "UiTestSupport.h"

using namespace Engine;
using Engine::Testing::UiTest;

namespace {

struct RectCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
  Rect expected;  // in a 1000 x 500 parent at (100, 200)
};

class GeometryTest : public UiTest {};

}  // namespace

TEST_F(GeometryTest, ChildRectFollowsAnchorsPivotAndSize) {
  const Rect parent{100, 200, 1000, 500};
  const RectCase cases[] = {
      {"fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 200, 1000, 500}},
      {"fill with inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -20}, {0, 0}, {120, 210, 960, 480}},
      {"centred box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {500, 400, 200, 100}},
      {"centred box moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {30, -40}, {530, 360, 200, 100}},
      {"top-left, pivot top-left", {0, 1}, {0, 1}, {0, 1}, {300, 80}, {10, -10}, {110, 610, 300, 80}},
      {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 120}, {0, 0}, {100, 580, 1000, 120}},
      {"right half, pivot low", {0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {600, 200, 500, 500}},
  };
  for (const auto& c : cases) {
    GameObject* go = host.CreateObject(c.name, canvas);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchors(c.anchorMin, c.anchorMax);
    rt->SetPivot(c.pivot);
    rt->SetSizeDelta(c.sizeDelta);
    rt->SetAnchoredPosition(c.anchoredPosition);
    Rect got = RectTransform::ChildRect(rt, parent);
    EXPECT_EQ(got, c.expected) << c.name << ": got (" << got.x << ", " << got.y << ", " << got.width << ", "
                               << got.height << ")";
  }
}

TEST_F(GeometryTest, ObjectsWithoutRectTransformFillTheirParent) {
  GameObject* panel = Make("panel", nullptr, 100, 200, 400, 300);
  GameObject* bare = host.CreateObject("bare", panel);
  GameObject* leaf = Make("leaf", bare, 10, 20, 30, 40);
  EXPECT_EQ(RectTransform::CanvasRectOf(bare), (Rect{100, 200, 400, 300}));
  EXPECT_EQ(RectTransform::CanvasRectOf(leaf), (Rect{110, 220, 30, 40}));
  EXPECT_EQ(RectTransform::CanvasRectOf(canvas), (Rect{0, 0, 1080, 1920}));
}

TEST_F(GeometryTest, LocalPositionIsThePivotRelativeToTheParentPivot) {
  GameObject* panel = Make("panel", nullptr, 0, 0, 1080, 1920);  // pivot (0, 0)
  GameObject* child = host.CreateObject("child", panel);
  auto* rt = child->AddComponent<RectTransform>();
  rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt->SetSizeDelta({100, 100});
  // The anchor point is the parent's centre; the parent's pivot its lower-left corner.
  EXPECT_EQ(rt->localPosition(), (Vector3{540, 960, 0}));
  rt->SetLocalPosition({0, 0, 5});
  EXPECT_EQ(rt->anchoredPosition(), (Vector2{-540, -960}));
  EXPECT_EQ(rt->CanvasRect(), (Rect{-50, -50, 100, 100}));
  EXPECT_EQ(rt->localPosition(), (Vector3{0, 0, 5}));

  // An awkward offset still reads back exactly what was set.
  rt->SetAnchors({0.37f, 0.61f}, {0.37f, 0.61f});
  Vector3 odd{123.456f, -987.654f, 0};
  rt->SetLocalPosition(odd);
  EXPECT_EQ(rt->localPosition(), odd);
}

TEST_F(GeometryTest, SizeWithCurrentAnchorsAndInsetFromEdge) {
  GameObject* panel = Make("panel", nullptr, 0, 0, 800, 600);
  GameObject* child = host.CreateObject("child", panel);
  auto* rt = child->AddComponent<RectTransform>();  // fills the panel
  rt->SetSizeWithCurrentAnchors(RectAxis::Vertical, 250);
  EXPECT_EQ(rt->anchorMin(), (Vector2{0, 0}));
  EXPECT_EQ(rt->anchorMax(), (Vector2{1, 1}));
  EXPECT_EQ(rt->CanvasRect().height, 250);
  EXPECT_EQ(rt->CanvasRect().width, 800);

  rt->SetInsetAndSizeFromParentEdge(RectEdge::Top, 50, 100);
  EXPECT_EQ(rt->CanvasRect().y, 600 - 50 - 100);
  EXPECT_EQ(rt->CanvasRect().height, 100);
  rt->SetInsetAndSizeFromParentEdge(RectEdge::Left, 20, 300);
  EXPECT_EQ(rt->CanvasRect(), (Rect{20, 450, 300, 100}));
}

TEST_F(GeometryTest, CanvasScalesToFitTheScreenWithBars) {
  struct Case {
    int w, h;
    float scale;
    Vector2 offset;
  } cases[] = {
      {1080, 1920, 1, {0, 0}},
      {540, 960, 0.5f, {0, 0}},
      {1080, 1080, 0.5625f, {(1080 - 607.5f) / 2, 0}},  // wide: bars left and right
      {1080, 2400, 1, {0, 240}},                          // tall: bars top and bottom
  };
  GameObject* box = Make("box", nullptr, 0, 0, 1080, 1920);
  for (const auto& c : cases) {
    Application::Facts().screenWidth = c.w;
    Application::Facts().screenHeight = c.h;
    CanvasMapping m = RectTransform::MappingOf(box);
    EXPECT_FLOAT_EQ(m.scale, c.scale) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(m.offset.x, c.offset.x) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(m.offset.y, c.offset.y) << c.w << "x" << c.h;
    Rect s = RectTransform::ScreenRectOf(box);
    EXPECT_FLOAT_EQ(s.width, 1080 * c.scale);
    EXPECT_FLOAT_EQ(s.x, c.offset.x);
  }
}
