#include "platform/render/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/text/Utf8.h"

namespace Engine {
namespace {

constexpr float kEpsilon = 0.01f;
constexpr float kUnbounded = std::numeric_limits<float>::infinity();
// Longer pieces are split at a word boundary so that no rasterised image gets huge.
constexpr std::size_t kMaxPieceBytes = 256;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

int WholeSize(float size) {
  if (!std::isfinite(size)) size = 1;
  return static_cast<int>(std::lround(std::clamp(size, 1.0f, RichText::kMaxFontSize)));
}

enum class FragKind { Word, Space, Break };

// A word, a stretch of spaces or a line break, inside one run.
struct Frag {
  FragKind kind;
  int run;
  std::string_view text;
  float width = 0;
};

struct LineBuild {
  std::vector<Frag> frags;
  bool endsParagraph = false;
  int styleRun = -1;  // whose metrics an empty line takes
  float Width() const {
    float w = 0;
    for (const Frag& f : frags) w += f.width;
    return w;
  }
};

struct Broken {
  std::vector<LineBuild> lines;
  bool wordBroken = false;
};

// What one glyph run (or one stretch of spaces) of a line draws: fragments of one run joined.
struct Piece {
  int run;
  std::string text;
  float width;
  bool space;
};

// Lays out one parsed text at one font size.
class Builder {
 public:
  Builder(IFontMetrics& metrics, const ParsedText& text, const TextSettings& settings, int baseSize)
      : metrics_(metrics), text_(text), settings_(settings), baseSize_(baseSize) {
    for (const TextRun& run : text.runs) {
      faces_.push_back(FaceFor(run.style.bold, run.style.italic));
      sizes_.push_back(WholeSize(run.style.ResolveSize(static_cast<float>(baseSize))));
      lineMetrics_.push_back(metrics_.LineMetrics(settings.font, faces_.back(), sizes_.back()));
    }
    baseMetrics_ = metrics_.LineMetrics(settings.font, FontFace::Regular, baseSize);
    Tokenize();
  }

  float Measure(int run, std::string_view s) const {
    return metrics_.MeasureWidth(settings_.font, faces_[run], sizes_[run], s);
  }

  const FontLineMetrics& MetricsOf(int run) const { return run < 0 ? baseMetrics_ : lineMetrics_[run]; }

  Broken Break(float maxWidth) const;
  float LineAdvance(const LineBuild& line) const;
  void Ellipsize(LineBuild& line, float limit) const;
  LaidOutText Compose(std::vector<LineBuild> lines, Vector2 box, float maxWidth, bool truncated) const;
  // A line's fragments joined into runs (spaces kept apart where the line is justified).
  std::vector<Piece> Pieces(const LineBuild& line, bool justify) const;
  // A line's box: its top, height, baseline, width and alignment.
  TextLine PlaceLine(const LineBuild& line, float top, float width, Vector2 box) const;
  // The glyph runs, decorations and link rectangles of a placed line.
  void EmitPieces(const std::vector<Piece>& pieces, int lineIndex, float gapExtra, bool justify, TextLine& line,
                  LaidOutText& out) const;

  const std::vector<Frag>& Tokens() const { return tokens_; }

 private:
  void Tokenize();

  IFontMetrics& metrics_;
  const ParsedText& text_;
  const TextSettings& settings_;
  int baseSize_;
  std::vector<FontFace> faces_;
  std::vector<int> sizes_;
  std::vector<FontLineMetrics> lineMetrics_;
  FontLineMetrics baseMetrics_;
  std::vector<Frag> tokens_;
};

void Builder::Tokenize() {
  for (int r = 0; r < static_cast<int>(text_.runs.size()); ++r) {
    std::string_view s = text_.runs[r].text;
    std::size_t i = 0;
    while (i < s.size()) {
      std::size_t j = i + 1;
      FragKind kind = s[i] == '\n' ? FragKind::Break : s[i] == ' ' ? FragKind::Space : FragKind::Word;
      if (kind == FragKind::Space) {
        while (j < s.size() && s[j] == ' ') ++j;
      } else if (kind == FragKind::Word) {
        while (j < s.size() && s[j] != ' ' && s[j] != '\n') ++j;
      }
      Frag f{kind, r, s.substr(i, j - i)};
      if (kind != FragKind::Break) f.width = Measure(r, f.text);
      tokens_.push_back(f);
      i = j;
    }
  }
}

// Breaks the tokens into lines no wider than a width: words move to the next line whole, a word
// wider than a line is cut between code points, spaces at a wrap are dropped.
class LineBreaker {
 public:
  LineBreaker(const Builder& builder, float maxWidth) : b_(builder), tokens_(builder.Tokens()), maxWidth_(maxWidth) {}

  Broken Run() {
    const std::size_t n = tokens_.size();
    std::size_t i = 0;
    while (i < n) {
      const Frag& t = tokens_[i];
      if (t.kind == FragKind::Break) {
        if (cur_.styleRun < 0) cur_.styleRun = t.run;
        Finish(true);
        ++i;
      } else if (t.kind == FragKind::Space) {
        AddSpace(t);
        ++i;
      } else {
        i = PlaceWord(i);
      }
    }
    if (n > 0) Finish(true);
    return std::move(out_);
  }

 private:
  bool Fits(float width) const { return x_ + width <= maxWidth_ + kEpsilon; }

  void Finish(bool paragraph) {
    while (!cur_.frags.empty() && cur_.frags.back().kind == FragKind::Space) cur_.frags.pop_back();
    cur_.endsParagraph = paragraph;
    out_.lines.push_back(std::move(cur_));
    cur_ = LineBuild{};
    x_ = 0;
    pending_.clear();
    pendingWidth_ = 0;
    afterWrap_ = !paragraph;
  }

  void Append(const Frag& f) {
    if (cur_.styleRun < 0) cur_.styleRun = f.run;
    cur_.frags.push_back(f);
    x_ += f.width;
  }

  void FlushPending() {
    for (const Frag& p : pending_) Append(p);
    pending_.clear();
    pendingWidth_ = 0;
  }

  void AddSpace(const Frag& t) {
    // The spaces where a line wrapped are the break itself; those opening a paragraph indent.
    if (afterWrap_ && cur_.frags.empty() && pending_.empty()) return;
    if (cur_.styleRun < 0) cur_.styleRun = t.run;
    pending_.push_back(t);
    pendingWidth_ += t.width;
  }

  // The word of the tokens from `i` (runs of other styles included); returns the token after it.
  std::size_t PlaceWord(std::size_t i) {
    std::size_t j = i;
    float w = 0;
    while (j < tokens_.size() && tokens_[j].kind == FragKind::Word) w += tokens_[j++].width;
    if (Fits(pendingWidth_ + w)) {
      FlushPending();
      for (std::size_t k = i; k < j; ++k) Append(tokens_[k]);
    } else if (!cur_.frags.empty()) {
      Finish(false);
      if (w <= maxWidth_ + kEpsilon) {
        for (std::size_t k = i; k < j; ++k) Append(tokens_[k]);
      } else {
        BreakWord(i, j);
      }
    } else {
      BreakWord(i, j);
    }
    afterWrap_ = false;
    return j;
  }

  // The longest prefix of `frag`, in code points, that fits the rest of the line.
  std::size_t FittingCodePoints(const Frag& frag) const {
    const std::size_t count = Utf8::CountCodePoints(frag.text);
    std::size_t lo = 0, hi = count > 0 ? count - 1 : 0;
    while (lo < hi) {
      std::size_t mid = (lo + hi + 1) / 2;
      if (Fits(b_.Measure(frag.run, frag.text.substr(0, Utf8::OffsetOfCodePoint(frag.text, mid))))) lo = mid;
      else hi = mid - 1;
    }
    return lo;
  }

  // Places a word that does not fit an empty line: as many code points per line as fit, at
  // least one, so every line makes progress.
  void BreakWord(std::size_t from, std::size_t to) {
    FlushPending();
    for (std::size_t k = from; k < to; ++k) {
      Frag rest = tokens_[k];
      while (!Fits(rest.width)) {
        std::size_t fitting = FittingCodePoints(rest);
        if (fitting == 0) {
          if (!cur_.frags.empty()) {
            out_.wordBroken = true;
            Finish(false);
            continue;
          }
          fitting = 1;
        }
        const std::size_t cut = Utf8::OffsetOfCodePoint(rest.text, fitting);
        if (cut >= rest.text.size()) break;  // a single code point wider than the line
        Frag head{FragKind::Word, rest.run, rest.text.substr(0, cut)};
        head.width = b_.Measure(rest.run, head.text);
        Append(head);
        out_.wordBroken = true;
        Finish(false);
        rest.text = rest.text.substr(cut);
        rest.width = b_.Measure(rest.run, rest.text);
      }
      Append(rest);
    }
  }

  const Builder& b_;
  const std::vector<Frag>& tokens_;
  const float maxWidth_;
  Broken out_;
  LineBuild cur_;
  float x_ = 0;
  std::vector<Frag> pending_;  // spaces waiting for the next word on this line
  float pendingWidth_ = 0;
  bool afterWrap_ = false;
};

Broken Builder::Break(float maxWidth) const { return LineBreaker(*this, maxWidth).Run(); }

float Builder::LineAdvance(const LineBuild& line) const {
  float skip = 0;
  if (line.frags.empty()) {
    skip = MetricsOf(line.styleRun).lineSkip;
  } else {
    for (const Frag& f : line.frags) skip = std::max(skip, MetricsOf(f.run).lineSkip);
  }
  return skip * std::max(0.0f, settings_.lineSpacing);
}

void Builder::Ellipsize(LineBuild& line, float limit) const {
  int run = line.styleRun;
  for (const Frag& f : line.frags)
    if (f.kind == FragKind::Word) run = f.run;
  if (run < 0) {
    if (text_.runs.empty()) return;
    run = 0;
  }
  const float ellipsis = Measure(run, kEllipsis);
  while (!line.frags.empty()) {
    if (line.frags.back().kind == FragKind::Space) {
      line.frags.pop_back();
      continue;
    }
    const float others = line.Width() - line.frags.back().width;
    if (others + line.frags.back().width + ellipsis <= limit + kEpsilon) break;
    Frag& last = line.frags.back();
    const std::size_t count = Utf8::CountCodePoints(last.text);
    std::size_t lo = 0, hi = count > 0 ? count - 1 : 0;
    while (lo < hi) {
      std::size_t mid = (lo + hi + 1) / 2;
      float w = Measure(last.run, last.text.substr(0, Utf8::OffsetOfCodePoint(last.text, mid)));
      if (others + w + ellipsis <= limit + kEpsilon) lo = mid; else hi = mid - 1;
    }
    if (lo == 0) {
      line.frags.pop_back();
      continue;
    }
    last.text = last.text.substr(0, Utf8::OffsetOfCodePoint(last.text, lo));
    last.width = Measure(last.run, last.text);
    break;
  }
  while (!line.frags.empty() && line.frags.back().kind == FragKind::Space) line.frags.pop_back();
  line.frags.push_back({FragKind::Word, run, kEllipsis, ellipsis});
}

std::vector<Piece> Builder::Pieces(const LineBuild& line, bool justify) const {
  std::vector<Piece> pieces;
  std::vector<int> fragCount;
  for (const Frag& f : line.frags) {
    const bool space = f.kind == FragKind::Space;
    bool join = !pieces.empty() && pieces.back().run == f.run &&
                pieces.back().text.size() + f.text.size() <= kMaxPieceBytes &&
                !(justify && (space || pieces.back().space));
    if (join) {
      pieces.back().text += f.text;
      pieces.back().width += f.width;
      pieces.back().space = pieces.back().space && space;
      ++fragCount.back();
    } else {
      pieces.push_back({f.run, std::string(f.text), f.width, space});
      fragCount.push_back(1);
    }
  }
  // A piece of several words is measured whole, as it will be rasterised.
  for (std::size_t p = 0; p < pieces.size(); ++p)
    if (fragCount[p] > 1) pieces[p].width = Measure(pieces[p].run, pieces[p].text);
  return pieces;
}

TextLine Builder::PlaceLine(const LineBuild& lb, float top, float width, Vector2 box) const {
  TextLine line;
  line.top = top;
  line.height = LineAdvance(lb);
  float ascent = 0;
  if (lb.frags.empty()) {
    ascent = MetricsOf(lb.styleRun).ascent;
  } else {
    for (const Frag& f : lb.frags) ascent = std::max(ascent, MetricsOf(f.run).ascent);
  }
  line.baseline = top + ascent;
  line.width = width;
  switch (settings_.horizontal) {
    case HorizontalAlignment::Center: line.left = (box.x - width) / 2; break;
    case HorizontalAlignment::Right: line.left = box.x - width; break;
    default: line.left = 0; break;
  }
  return line;
}

void Builder::EmitPieces(const std::vector<Piece>& pieces, int lineIndex, float gapExtra, bool justify, TextLine& line,
                         LaidOutText& out) const {
  line.firstRun = static_cast<int>(out.runs.size());
  float x = line.left;
  std::vector<std::pair<float, float>> linkSpan(text_.links.size(), {kUnbounded, -kUnbounded});
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const Piece& piece = pieces[p];
    const TextStyle& style = text_.runs[piece.run].style;
    const FontLineMetrics& m = MetricsOf(piece.run);
    float w = piece.width + (justify && piece.space && p > 0 ? gapExtra : 0);
    line.text += piece.text;
    const int pixelSize = WholeSize(style.ResolveSize(static_cast<float>(baseSize_)));
    if (!piece.space) {
      GlyphRun g;
      g.text = piece.text;
      g.face = FaceFor(style.bold, style.italic);
      g.pixelSize = pixelSize;
      g.hasColor = style.hasColor;
      g.color = style.color;
      g.link = style.link;
      g.line = lineIndex;
      g.baseline = line.baseline;
      g.rect = {x, line.baseline - m.ascent, piece.width, m.Height()};
      out.runs.push_back(std::move(g));
    }
    const float size = static_cast<float>(pixelSize);
    const float thickness = std::max(1.0f, std::round(size / 16));
    if (style.underline)
      out.decorations.push_back({{x, line.baseline + std::max(1.0f, std::round(size * 0.08f)), w, thickness},
                                 style.hasColor, style.color});
    if (style.strikethrough)
      out.decorations.push_back({{x, line.baseline - std::round(size * 0.3f), w, thickness}, style.hasColor,
                                 style.color});
    if (style.link >= 0) {
      auto& span = linkSpan[style.link];
      span.first = std::min(span.first, x);
      span.second = std::max(span.second, x + w);
    }
    x += w;
  }
  line.runCount = static_cast<int>(out.runs.size()) - line.firstRun;
  for (std::size_t k = 0; k < linkSpan.size(); ++k)
    if (linkSpan[k].first <= linkSpan[k].second)
      out.links[k].rects.push_back({linkSpan[k].first, line.top, linkSpan[k].second - linkSpan[k].first, line.height});
}

Rect Union(const Rect& a, const Rect& b) {
  float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  float x1 = std::max(a.xMax(), b.xMax()), y1 = std::max(a.yMax(), b.yMax());
  return {x0, y0, x1 - x0, y1 - y0};
}

LaidOutText Builder::Compose(std::vector<LineBuild> lines, Vector2 box, float maxWidth,
                             bool truncated) const {
  LaidOutText out;
  out.font = settings_.font;
  out.fontSize = static_cast<float>(baseSize_);
  out.boxSize = box;
  out.truncated = truncated;
  out.links.resize(text_.links.size());
  for (std::size_t k = 0; k < text_.links.size(); ++k) out.links[k].id = text_.links[k];

  float total = 0;
  for (const LineBuild& l : lines) total += LineAdvance(l);
  float top = 0;
  if (settings_.vertical == VerticalAlignment::Middle) top = (box.y - total) / 2;
  if (settings_.vertical == VerticalAlignment::Bottom) top = box.y - total;

  for (int li = 0; li < static_cast<int>(lines.size()); ++li) {
    const LineBuild& lb = lines[li];
    const bool justify = settings_.horizontal == HorizontalAlignment::Justified && !lb.endsParagraph &&
                         maxWidth < kUnbounded;
    const std::vector<Piece> pieces = Pieces(lb, justify);
    float width = 0;
    for (const Piece& p : pieces) width += p.width;
    float gapExtra = 0;
    int gaps = 0;
    if (justify) {
      for (std::size_t p = 1; p < pieces.size(); ++p) gaps += pieces[p].space ? 1 : 0;
      if (gaps > 0 && width < maxWidth) gapExtra = (maxWidth - width) / static_cast<float>(gaps);
    }
    TextLine line = PlaceLine(lb, top, width + gapExtra * static_cast<float>(gaps), box);
    EmitPieces(pieces, li, gapExtra, justify, line, out);
    const Rect lineRect{line.left, line.top, line.width, line.height};
    out.bounds = li == 0 ? lineRect : Union(out.bounds, lineRect);
    out.lines.push_back(std::move(line));
    top += out.lines.back().height;
  }
  if (lines.empty()) out.bounds = {0, top, 0, 0};
  return out;
}

float TotalHeight(const Builder& b, const Broken& broken) {
  float h = 0;
  for (const LineBuild& l : broken.lines) h += b.LineAdvance(l);
  return h;
}

float WidestLine(const Broken& broken) {
  float w = 0;
  for (const LineBuild& l : broken.lines) w = std::max(w, l.Width());
  return w;
}

float WrapWidth(const TextSettings& s, float boxWidth) {
  return s.wordWrap && boxWidth > 0 ? boxWidth : kUnbounded;
}

int MeasuringSize(const TextSettings& s) {
  return WholeSize(s.autoSize ? std::max(s.minFontSize, s.maxFontSize) : s.fontSize);
}

}  // namespace

int LaidOutText::FindLink(Vector2 p) const {
  for (std::size_t k = 0; k < links.size(); ++k)
    for (const Rect& r : links[k].rects)
      if (r.Contains(p)) return static_cast<int>(k);
  return -1;
}

const std::string* LaidOutText::LinkIdAt(Vector2 p) const {
  int k = FindLink(p);
  return k < 0 ? nullptr : &links[k].id;
}

LaidOutText TextLayout::Layout(std::string_view text, const TextSettings& settings, Vector2 box) const {
  return Layout(RichText::Parse(text, settings.richText), settings, box);
}

LaidOutText TextLayout::Layout(const ParsedText& text, const TextSettings& settings, Vector2 box) const {
  if (!std::isfinite(box.x)) box.x = 0;
  if (!std::isfinite(box.y)) box.y = 0;
  const float maxWidth = WrapWidth(settings, box.x);
  int size = WholeSize(settings.fontSize);
  if (settings.autoSize) {
    const int lo = WholeSize(std::min(settings.minFontSize, settings.maxFontSize));
    const int hi = WholeSize(std::max(settings.minFontSize, settings.maxFontSize));
    auto fits = [&](int s) {
      Builder b(metrics_, text, settings, s);
      Broken broken = b.Break(maxWidth);
      if (broken.wordBroken) return false;
      if (box.y > 0 && TotalHeight(b, broken) > box.y + kEpsilon) return false;
      if (box.x > 0 && WidestLine(broken) > box.x + kEpsilon) return false;
      return true;
    };
    int best = lo;
    int a = lo, z = hi;
    while (a <= z) {
      int mid = a + (z - a) / 2;
      if (fits(mid)) best = mid, a = mid + 1; else z = mid - 1;
    }
    size = best;
  }

  Builder b(metrics_, text, settings, size);
  Broken broken = b.Break(maxWidth);
  bool truncated = false;
  if (settings.overflow != TextOverflow::Overflow) {
    if (box.y > 0) {
      float h = 0;
      std::size_t keep = 0;
      while (keep < broken.lines.size()) {
        h += b.LineAdvance(broken.lines[keep]);
        if (h > box.y + kEpsilon) break;
        ++keep;
      }
      if (keep < broken.lines.size()) {
        truncated = true;
        broken.lines.resize(keep);
        if (settings.overflow == TextOverflow::Ellipsis && keep > 0)
          b.Ellipsize(broken.lines.back(), box.x > 0 ? box.x : kUnbounded);
      }
    }
    if (settings.overflow == TextOverflow::Ellipsis && box.x > 0) {
      for (LineBuild& l : broken.lines) {
        if (l.Width() > box.x + kEpsilon) {
          b.Ellipsize(l, box.x);
          truncated = true;
        }
      }
    }
  }
  return b.Compose(std::move(broken.lines), box, maxWidth, truncated);
}

float TextLayout::PreferredWidth(std::string_view text, const TextSettings& settings) const {
  ParsedText parsed = RichText::Parse(text, settings.richText);
  Builder b(metrics_, parsed, settings, MeasuringSize(settings));
  return WidestLine(b.Break(kUnbounded));
}

float TextLayout::PreferredHeight(std::string_view text, const TextSettings& settings, float width) const {
  if (!std::isfinite(width)) width = 0;
  ParsedText parsed = RichText::Parse(text, settings.richText);
  Builder b(metrics_, parsed, settings, MeasuringSize(settings));
  return TotalHeight(b, b.Break(WrapWidth(settings, width)));
}

Vector2 TextLayout::PreferredSize(std::string_view text, const TextSettings& settings) const {
  ParsedText parsed = RichText::Parse(text, settings.richText);
  Builder b(metrics_, parsed, settings, MeasuringSize(settings));
  Broken broken = b.Break(kUnbounded);
  return {WidestLine(broken), TotalHeight(b, broken)};
}

}  // namespace Engine
