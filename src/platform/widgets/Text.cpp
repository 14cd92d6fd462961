#include "platform/widgets/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/render/RichText.h"
#include "platform/widgets/UiFonts.h"

namespace Engine {

void Text::Describe(FieldBuilder<Text>& f) {
  f.Inherit<Graphic>()
      .Field("text", &Text::text_)
      .Field("font", &Text::font_)
      .Field("fontBold", &Text::fontBold_)
      .Field("fontSize", &Text::fontSize_)
      .Field("horizontalAlignment", &Text::horizontal_)
      .Field("verticalAlignment", &Text::vertical_)
      .Field("richText", &Text::richText_)
      .Field("wordWrap", &Text::wordWrap_)
      .Field("overflow", &Text::overflow_)
      .Field("lineSpacing", &Text::lineSpacing_)
      .Field("autoSize", &Text::autoSize_)
      .Field("fontSizeMin", &Text::fontSizeMin_)
      .Field("fontSizeMax", &Text::fontSizeMax_);
}

void Text::SetText(std::string text) { Assign(text_, std::move(text)); }

void Text::SetFontSize(float size) { Assign(fontSize_, size); }

void Text::SetAlignment(HorizontalAlignment h, VerticalAlignment v) {
  if (h == horizontal_ && v == vertical_) return;
  horizontal_ = h;
  vertical_ = v;
  Changed();
}

void Text::SetRichText(bool on) { Assign(richText_, on); }

void Text::SetWordWrap(bool on) { Assign(wordWrap_, on); }

void Text::SetOverflow(TextOverflow o) { Assign(overflow_, o); }

void Text::SetLineSpacing(float s) { Assign(lineSpacing_, s); }

void Text::SetAutoSize(bool on) { Assign(autoSize_, on); }

void Text::SetAutoSizeRange(float min, float max) {
  if (min > max) std::swap(min, max);
  fontSizeMin_ = min;
  fontSizeMax_ = max;
  Changed();
}

void Text::SetFont(AssetPath regular, AssetPath bold) {
  font_ = std::move(regular);
  fontBold_ = std::move(bold);
  Changed();
}

void Text::Changed() {
  ++version_;
  if (gameObject() && gameObject()->activeInHierarchy()) LayoutRebuilder::MarkLayoutForRebuild(gameObject());
}

TextSettings Text::Settings(float scale) const {
  TextSettings s;
  if (!font_.empty()) s.font = FontFamily::FromFiles(font_.FullPath(), fontBold_.empty() ? std::string() : fontBold_.FullPath());
  s.fontSize = fontSize_ * scale;
  s.richText = richText_;
  s.horizontal = horizontal_;
  s.vertical = vertical_;
  s.lineSpacing = lineSpacing_;
  s.wordWrap = wordWrap_;
  s.overflow = overflow_;
  s.autoSize = autoSize_;
  s.minFontSize = fontSizeMin_ * scale;
  s.maxFontSize = fontSizeMax_ * scale;
  return s;
}

const LaidOutText& Text::LayoutFor(Vector2 box, float scale) {
  auto& c = layoutCache_;
  std::uint64_t fonts = UiFonts::Generation();
  if (c.version != version_ || c.fonts != fonts || !(c.box == box) || c.scale != scale) {
    TextLayout layout(UiFonts::Metrics());
    c.laidOut = layout.Layout(text_, Settings(scale), box);
    c.version = version_;
    c.fonts = fonts;
    c.box = box;
    c.scale = scale;
  }
  return c.laidOut;
}

std::string Text::PlainText() const { return RichText::Parse(text_, richText_).PlainText(); }

std::vector<std::string> Text::LinkIds() const { return RichText::Parse(text_, richText_).links; }

float Text::RenderedFontSize() {
  if (!autoSize_) return fontSize_;
  Rect r = RectTransform::CanvasRectOf(gameObject());
  return LayoutFor({r.width, r.height}, 1).fontSize;
}

// Glyph advances, line distances and font sizes are whole output pixels, so text does not scale
// linearly: at a small scale it is relatively wider and taller than at the reference size. It is
// measured at the scale it is drawn at, or the lines it wraps into would not fit what layout
// gave it.
float Text::MeasureScale() const {
  const float scale = gameObject() ? RectTransform::MappingOf(gameObject()).scale : 1;
  return std::isfinite(scale) && scale > 0 ? scale : 1;
}

Text::MeasureCache& Text::MeasureCacheAt(float scale) const {
  auto& m = measureCache_;
  std::uint64_t fonts = UiFonts::Generation();
  if (m.version != version_ || m.fonts != fonts || m.scale != scale) {
    m = {};
    m.version = version_;
    m.fonts = fonts;
    m.scale = scale;
  }
  return m;
}

float Text::GetPreferredWidth() const {
  const float scale = MeasureScale();
  auto& m = MeasureCacheAt(scale);
  if (m.preferredWidth < 0)
    m.preferredWidth = TextLayout(UiFonts::Metrics()).PreferredWidth(text_, Settings(scale)) / scale;
  return m.preferredWidth;
}

float Text::GetPreferredHeight(float width) const {
  const float scale = MeasureScale();
  auto& m = MeasureCacheAt(scale);
  if (m.width != width) {
    const float boxWidth = std::max(0.f, width) * scale;
    m.height = TextLayout(UiFonts::Metrics()).PreferredHeight(text_, Settings(scale), boxWidth) / scale;
    m.width = width;
  }
  return m.height;
}

float Text::preferredHeight() const {
  return GetPreferredHeight(RectTransform::CanvasRectOf(gameObject()).width);
}

int Text::FindIntersectingLink(Vector2 screenPoint) {
  if (!gameObject()) return -1;
  Rect r = RectTransform::ScreenRectOf(gameObject());
  CanvasMapping m = RectTransform::MappingOf(gameObject());
  const LaidOutText& laid = LayoutFor({r.width, r.height}, m.scale);
  return laid.FindLink({screenPoint.x - r.x, r.yMax() - screenPoint.y});
}

std::optional<std::string> Text::LinkIdAt(Vector2 screenPoint) {
  if (!gameObject()) return std::nullopt;
  Rect r = RectTransform::ScreenRectOf(gameObject());
  CanvasMapping m = RectTransform::MappingOf(gameObject());
  const LaidOutText& laid = LayoutFor({r.width, r.height}, m.scale);
  if (const std::string* id = laid.LinkIdAt({screenPoint.x - r.x, r.yMax() - screenPoint.y})) return *id;
  return std::nullopt;
}

std::vector<Rect> Text::LinkScreenRects(int index) {
  std::vector<Rect> out;
  if (!gameObject() || index < 0) return out;
  Rect r = RectTransform::ScreenRectOf(gameObject());
  CanvasMapping m = RectTransform::MappingOf(gameObject());
  const LaidOutText& laid = LayoutFor({r.width, r.height}, m.scale);
  if (static_cast<size_t>(index) >= laid.links.size()) return out;
  // Layout rectangles run from the box's top-left corner, y down.
  for (const Rect& l : laid.links[static_cast<size_t>(index)].rects) out.push_back({r.x + l.x, r.yMax() - l.y - l.height, l.width, l.height});
  return out;
}

void Text::Draw(UiDrawContext& context, const Rect& canvasRect) {
  if (text_.empty()) return;
  Color c = DrawColor(context);
  if (c.a <= 0) return;
  Rect r = context.ToRenderer(canvasRect);
  const LaidOutText& laid = LayoutFor({r.width, r.height}, context.mapping.scale);
  context.renderer.DrawText(laid, {r.x, r.y}, c, 1);
}

}  // namespace Engine
