// A text element: plain or rich text (<b>, <i>, <u>, <s>, <color>, <size>, <link="id">, <br>,
// line breaks) set into its rectangle, with alignment, word wrap, overflow handling and
// automatic font sizing between a minimum and a maximum. Layout and measurement are the render
// layer's TextLayout with the metrics of UiFonts; results are cached until the text, a setting
// or the rectangle changes.
//
// Sizes (font sizes, preferred sizes) are reference pixels of the canvas. Preferred sizes are
// measured at the canvas's scale on the screen, as the text will be drawn, and layout runs again
// when that scale changes. Text taking part in a layout group reports its preferred height at its
// current width. Links are hit-tested at a screen point (y-up pixels, as Input::pointerPosition).
// Main thread only.
//
//   label->SetText("Read the <link=\"terms\"><u>terms</u></link>");
//   if (auto id = label->LinkIdAt(Input::pointerPosition())) Open(*id);
//   float h = label->GetPreferredHeight(label->rectTransform()->rect().width);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/render/TextLayout.h"
#include "platform/widgets/Graphic.h"
#include "platform/widgets/Layout.h"

namespace Engine {

template <>
struct EnumNames<HorizontalAlignment> {
  static constexpr std::pair<const char*, HorizontalAlignment> values[] = {
      {"Left", HorizontalAlignment::Left},
      {"Center", HorizontalAlignment::Center},
      {"Right", HorizontalAlignment::Right},
      {"Justified", HorizontalAlignment::Justified}};
};
template <>
struct EnumNames<VerticalAlignment> {
  static constexpr std::pair<const char*, VerticalAlignment> values[] = {
      {"Top", VerticalAlignment::Top}, {"Middle", VerticalAlignment::Middle}, {"Bottom", VerticalAlignment::Bottom}};
};
template <>
struct EnumNames<TextOverflow> {
  static constexpr std::pair<const char*, TextOverflow> values[] = {
      {"Overflow", TextOverflow::Overflow}, {"Truncate", TextOverflow::Truncate}, {"Ellipsis", TextOverflow::Ellipsis}};
};

class Text : public Graphic, public ILayoutElement {
 public:
  static void Describe(FieldBuilder<Text>& f);

  Text() { color_ = {0.196f, 0.196f, 0.196f, 1}; }

  const std::string& text() const { return text_; }
  void SetText(std::string text);
  float fontSize() const { return fontSize_; }
  void SetFontSize(float size);
  HorizontalAlignment horizontalAlignment() const { return horizontal_; }
  VerticalAlignment verticalAlignment() const { return vertical_; }
  void SetAlignment(HorizontalAlignment h, VerticalAlignment v);
  bool richText() const { return richText_; }
  void SetRichText(bool on);
  bool wordWrap() const { return wordWrap_; }
  void SetWordWrap(bool on);
  TextOverflow overflow() const { return overflow_; }
  void SetOverflow(TextOverflow o);
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float s);
  bool autoSize() const { return autoSize_; }
  void SetAutoSize(bool on);
  float fontSizeMin() const { return fontSizeMin_; }
  float fontSizeMax() const { return fontSizeMax_; }
  void SetAutoSizeRange(float min, float max);
  // Font files under the assets folder; the default family (DejaVu Sans) when none is given.
  void SetFont(AssetPath regular, AssetPath bold = {});

  // The visible characters, markup removed (the text itself when rich text is off).
  std::string PlainText() const;
  // The font size the text is drawn at: fontSize, or the size auto-size chose for the rectangle.
  float RenderedFontSize();

  // --- measurement (reference pixels)
  float GetPreferredWidth() const;
  float GetPreferredHeight(float width) const;
  // ILayoutElement: the preferred height at the current width.
  float minWidth() const override { return 0; }
  float minHeight() const override { return 0; }
  float preferredWidth() const override { return GetPreferredWidth(); }
  float preferredHeight() const override;

  // --- links
  // The index of the link under a screen point (y-up screen pixels), or -1.
  int FindIntersectingLink(Vector2 screenPoint);
  // The id of the link under a screen point, if any.
  std::optional<std::string> LinkIdAt(Vector2 screenPoint);
  // The ids of every link, in order of appearance.
  std::vector<std::string> LinkIds() const;
  // Where link `index` shows: one screen rectangle (y-up pixels) per line it covers; none when
  // it shows no character.
  std::vector<Rect> LinkScreenRects(int index);

  // The laid-out text for a box of `boxSize` output pixels at `scale` output pixels per
  // reference pixel (cached).
  const LaidOutText& LayoutFor(Vector2 boxSize, float scale);
  TextSettings Settings(float scale = 1) const;

  void Draw(UiDrawContext& context, const Rect& canvasRect) override;

 protected:
  // Shown or hidden, the text changes what its layout group stacks.
  void OnEnable() override { LayoutRebuilder::MarkLayoutForRebuild(gameObject()); }
  void OnDisable() override { LayoutRebuilder::MarkLayoutForRebuild(gameObject()); }

 private:
  void Changed();
  // Sets a layout setting and lays out again only when it really changes.
  template <class T>
  void Assign(T& field, T value) {
    if (field == value) return;
    field = std::move(value);
    Changed();
  }

  std::string text_;
  AssetPath font_;
  AssetPath fontBold_;
  float fontSize_ = 36;
  HorizontalAlignment horizontal_ = HorizontalAlignment::Left;
  VerticalAlignment vertical_ = VerticalAlignment::Top;
  bool richText_ = true;
  bool wordWrap_ = true;
  TextOverflow overflow_ = TextOverflow::Overflow;
  float lineSpacing_ = 1;
  bool autoSize_ = false;
  float fontSizeMin_ = 10;
  float fontSizeMax_ = 72;

  // Caches; the version counts changes of the text and its settings.
  std::uint64_t version_ = 1;
  struct LayoutCache {
    std::uint64_t version = 0, fonts = 0;
    Vector2 box;
    float scale = 0;
    LaidOutText laidOut;
  } layoutCache_;
  struct MeasureCache {
    std::uint64_t version = 0, fonts = 0;
    float scale = 0;  // output pixels per reference pixel measured at; 0 before any measurement
    float width = -1, height = 0;
    float preferredWidth = -1;
  };
  mutable MeasureCache measureCache_;
  // The scale of the canvas on the screen, which the text is measured at.
  float MeasureScale() const;
  // The cache, emptied when the text, the fonts or the scale changed.
  MeasureCache& MeasureCacheAt(float scale) const;
};

}  // namespace Engine
