#include "platform/render/TextLayout.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Log.h"
#include "platform/render/FixedFontMetrics.h"
#include "platform/render/sdl/TtfFontLibrary.h"

namespace Engine {
namespace {

// With FixedFontMetrics at size 20 every character is 10 px wide and every line 24 px tall.
class TextLayoutFixed : public ::testing::Test {
 protected:
  TextLayoutFixed() : layout(metrics) { settings.fontSize = 20; }

  std::vector<std::string> Lines(const LaidOutText& t) {
    std::vector<std::string> out;
    for (const TextLine& l : t.lines) out.push_back(l.text);
    return out;
  }

  FixedFontMetrics metrics;
  TextLayout layout;
  TextSettings settings;
};

using Strings = std::vector<std::string>;

TEST_F(TextLayoutFixed, WrapsAtSpacesKeepingWordsWhole) {
  LaidOutText t = layout.Layout("aaa bbb ccc", settings, {75, 0});
  EXPECT_EQ(Lines(t), (Strings{"aaa bbb", "ccc"}));
  EXPECT_FLOAT_EQ(t.lines[0].width, 70);
  EXPECT_FLOAT_EQ(t.lines[1].top, 24);
  EXPECT_FALSE(t.truncated);

  // Spaces where a line wraps vanish; spaces opening a paragraph indent it.
  EXPECT_EQ(Lines(layout.Layout("aaa     bbb", settings, {45, 0})), (Strings{"aaa", "bbb"}));
  EXPECT_EQ(Lines(layout.Layout("  aaa\n  bbb", settings, {200, 0})), (Strings{"  aaa", "  bbb"}));
}

TEST_F(TextLayoutFixed, BreaksWordsLongerThanTheLineAndNothingElse) {
  LaidOutText t = layout.Layout("ab abcdefghij", settings, {45, 0});
  EXPECT_EQ(Lines(t), (Strings{"ab", "abcd", "efgh", "ij"}));
  for (const TextLine& l : t.lines) EXPECT_LE(l.width, 45);
  // A box narrower than one character still makes progress, one character a line.
  EXPECT_EQ(Lines(layout.Layout("abc", settings, {3, 0})), (Strings{"a", "b", "c"}));
}

TEST_F(TextLayoutFixed, CountsCyrillicByCharactersNotBytes) {
  LaidOutText t = layout.Layout("привет мир", settings, {65, 0});
  EXPECT_EQ(Lines(t), (Strings{"привет", "мир"}));
  EXPECT_FLOAT_EQ(t.lines[0].width, 60);
  // A long Cyrillic word is cut between characters, never inside one.
  LaidOutText cut = layout.Layout("абвгдеёжзи", settings, {35, 0});
  EXPECT_EQ(Lines(cut), (Strings{"абв", "где", "ёжз", "и"}));
}

TEST_F(TextLayoutFixed, LineBreaksAndEmptyLinesKeepTheirHeight) {
  LaidOutText t = layout.Layout("a\n\nb<br>", settings, {200, 0});
  EXPECT_EQ(Lines(t), (Strings{"a", "", "b", ""}));
  EXPECT_FLOAT_EQ(layout.PreferredHeight("a\n\nb<br>", settings, 200), 4 * 24);
  EXPECT_FLOAT_EQ(layout.PreferredHeight("", settings, 200), 0);
  settings.lineSpacing = 1.5f;
  EXPECT_FLOAT_EQ(layout.PreferredHeight("a\nb", settings, 200), 2 * 36);
}

TEST_F(TextLayoutFixed, PreferredHeightGrowsAsTheWidthShrinks) {
  const std::string text = "one two three four five six seven eight nine ten";
  float previous = 0;
  for (float width : {1000.f, 300.f, 150.f, 60.f}) {
    float h = layout.PreferredHeight(text, settings, width);
    EXPECT_GT(h, previous) << "width " << width;
    EXPECT_FLOAT_EQ(h, 24.0f * layout.Layout(text, settings, {width, 0}).lines.size()) << "width " << width;
    previous = h;
  }
  EXPECT_FLOAT_EQ(layout.PreferredHeight(text, settings, 1000), 24);
  // Without word wrap the width does not matter.
  settings.wordWrap = false;
  EXPECT_FLOAT_EQ(layout.PreferredHeight(text, settings, 60), 24);
}

TEST_F(TextLayoutFixed, PreferredWidthIsTheWidestUnwrappedLineAndFitsWithoutWrapping) {
  const std::string text = "short\na much longer line";
  float w = layout.PreferredWidth(text, settings);
  EXPECT_FLOAT_EQ(w, 180);
  EXPECT_EQ(layout.Layout(text, settings, {w, 0}).lines.size(), 2u);
  EXPECT_EQ(layout.Layout(text, settings, {w - 1, 0}).lines.size(), 3u);
  // Markup takes no width; bold does (10% in these metrics).
  EXPECT_FLOAT_EQ(layout.PreferredWidth("<color=red>ab</color>", settings), 20);
  EXPECT_FLOAT_EQ(layout.PreferredWidth("<b>ab</b>", settings), 22);
  Vector2 size = layout.PreferredSize(text, settings);
  EXPECT_FLOAT_EQ(size.x, 180);
  EXPECT_FLOAT_EQ(size.y, 48);
}

TEST_F(TextLayoutFixed, AlignsLinesInTheBox) {
  struct Case {
    HorizontalAlignment h;
    VerticalAlignment v;
    float left, top;
  } cases[] = {
      {HorizontalAlignment::Left, VerticalAlignment::Top, 0, 0},
      {HorizontalAlignment::Center, VerticalAlignment::Middle, 35, 38},
      {HorizontalAlignment::Right, VerticalAlignment::Bottom, 70, 76},
  };
  for (const Case& c : cases) {
    settings.horizontal = c.h, settings.vertical = c.v;
    LaidOutText t = layout.Layout("abc", settings, {100, 100});
    ASSERT_EQ(t.lines.size(), 1u);
    EXPECT_FLOAT_EQ(t.lines[0].left, c.left);
    EXPECT_FLOAT_EQ(t.lines[0].top, c.top);
    ASSERT_EQ(t.runs.size(), 1u);
    EXPECT_FLOAT_EQ(t.runs[0].rect.x, c.left);
    EXPECT_FLOAT_EQ(t.runs[0].rect.y, c.top);  // ascent == baseline offset in these metrics
    EXPECT_EQ(t.bounds, (Rect{c.left, c.top, 30, 24}));
  }
}

TEST_F(TextLayoutFixed, JustifiesEveryLineButTheLastOfAParagraph) {
  settings.horizontal = HorizontalAlignment::Justified;
  LaidOutText t = layout.Layout("aa bb cc dd", settings, {95, 0});
  ASSERT_EQ(Lines(t), (Strings{"aa bb cc", "dd"}));
  EXPECT_FLOAT_EQ(t.lines[0].width, 95);
  ASSERT_EQ(t.lines[0].runCount, 3);
  EXPECT_FLOAT_EQ(t.runs[2].rect.xMax(), 95);   // "cc" ends on the right edge
  EXPECT_FLOAT_EQ(t.lines[1].width, 20);       // the last line stays left-aligned
  EXPECT_FLOAT_EQ(t.lines[1].left, 0);
}

TEST_F(TextLayoutFixed, TruncatesOrEllipsizesWhatDoesNotFitTheBox) {
  const std::string text = "aaa bbb ccc ddd";
  settings.overflow = TextOverflow::Overflow;
  EXPECT_EQ(layout.Layout(text, settings, {75, 30}).lines.size(), 2u);

  settings.overflow = TextOverflow::Truncate;
  LaidOutText cut = layout.Layout(text, settings, {75, 30});
  EXPECT_EQ(Lines(cut), (Strings{"aaa bbb"}));
  EXPECT_TRUE(cut.truncated);

  settings.overflow = TextOverflow::Ellipsis;
  LaidOutText dots = layout.Layout(text, settings, {75, 30});
  EXPECT_EQ(Lines(dots), (Strings{"aaa bb…"}));
  EXPECT_LE(dots.lines[0].width, 75);

  // Without word wrap a line wider than the box is ended with the ellipsis.
  settings.wordWrap = false;
  EXPECT_EQ(Lines(layout.Layout("abcdefghij", settings, {55, 0})), (Strings{"abcd…"}));
}

TEST_F(TextLayoutFixed, AutoSizePicksTheLargestSizeThatFits) {
  settings.autoSize = true;
  settings.minFontSize = 8;
  settings.maxFontSize = 60;
  // Short text in a big box: the maximum.
  EXPECT_FLOAT_EQ(layout.Layout("Hi", settings, {400, 200}).fontSize, 60);

  const std::string text = "a rather long text that will never fit in one small line at full size";
  LaidOutText t = layout.Layout(text, settings, {200, 100});
  EXPECT_LT(t.fontSize, 30);
  EXPECT_GT(t.fontSize, 8);
  float used = 0;
  for (const TextLine& l : t.lines) used += l.height;
  EXPECT_LE(used, 100);
  // One size up no longer fits.
  TextSettings bigger = settings;
  bigger.autoSize = false;
  bigger.fontSize = t.fontSize + 1;
  EXPECT_GT(layout.PreferredHeight(text, bigger, 200), 100);

  // A single long word is not broken just to keep a larger size.
  LaidOutText word = layout.Layout("Supercalifragilistic", settings, {100, 200});
  EXPECT_EQ(word.lines.size(), 1u);
  EXPECT_LE(word.lines[0].width, 100);

  // Nothing fits: the minimum size.
  EXPECT_FLOAT_EQ(layout.Layout(text, settings, {20, 5}).fontSize, 8);
}

TEST_F(TextLayoutFixed, FindsTheLinkUnderAPointOnEveryLineItCovers) {
  const std::string text = "see <link=\"terms\">the terms</link> or <link=privacy>privacy</link>";
  LaidOutText t = layout.Layout(text, settings, {100, 0});
  // "see the" / "terms or" / "privacy"
  ASSERT_EQ(Lines(t), (Strings{"see the", "terms or", "privacy"}));
  ASSERT_EQ(t.links.size(), 2u);
  EXPECT_EQ(t.links[0].id, "terms");
  ASSERT_EQ(t.links[0].rects.size(), 2u);
  EXPECT_EQ(t.links[0].rects[0], (Rect{40, 0, 30, 24}));
  EXPECT_EQ(t.links[0].rects[1], (Rect{0, 24, 50, 24}));

  struct Probe {
    Vector2 at;
    const char* id;  // nullptr: no link
  } probes[] = {
      {{45, 10}, "terms"}, {{10, 30}, "terms"},  {{20, 60}, "privacy"},
      {{10, 10}, nullptr}, {{70, 30}, nullptr},  {{90, 60}, nullptr},
      {{45, -1}, nullptr}, {{45, 200}, nullptr},
  };
  for (const Probe& p : probes) {
    const std::string* id = t.LinkIdAt(p.at);
    if (p.id) {
      ASSERT_NE(id, nullptr) << p.at.x << "," << p.at.y;
      EXPECT_EQ(*id, p.id) << p.at.x << "," << p.at.y;
    } else {
      EXPECT_EQ(id, nullptr) << p.at.x << "," << p.at.y << " hit " << *id;
    }
  }
  EXPECT_EQ(t.FindLink({20, 60}), 1);
}

TEST_F(TextLayoutFixed, RunsCarryStyleSizeAndDecorations) {
  LaidOutText t = layout.Layout("a<size=200%><color=#00FF00><u>b</u></color></size>", settings, {200, 0});
  ASSERT_EQ(t.runs.size(), 2u);
  EXPECT_EQ(t.runs[1].pixelSize, 40);
  EXPECT_TRUE(t.runs[1].hasColor);
  EXPECT_FALSE(t.runs[0].hasColor);
  EXPECT_FLOAT_EQ(t.lines[0].height, 48);                // the tallest run sets the line
  EXPECT_FLOAT_EQ(t.runs[0].baseline, t.runs[1].baseline);  // one baseline for the line
  ASSERT_EQ(t.decorations.size(), 1u);
  EXPECT_FLOAT_EQ(t.decorations[0].rect.x, t.runs[1].rect.x);
  EXPECT_FLOAT_EQ(t.decorations[0].rect.width, 20);
  EXPECT_GT(t.decorations[0].rect.y, t.runs[1].baseline);

  LaidOutText faces = layout.Layout("<b>b</b><i>i</i><b><i>bi</i></b>", settings, {200, 0});
  ASSERT_EQ(faces.runs.size(), 3u);
  EXPECT_EQ(faces.runs[0].face, FontFace::Bold);
  EXPECT_EQ(faces.runs[1].face, FontFace::Italic);
  EXPECT_EQ(faces.runs[2].face, FontFace::BoldItalic);
}

TEST_F(TextLayoutFixed, PlainTextSettingShowsMarkupAsWritten) {
  settings.richText = false;
  LaidOutText t = layout.Layout("<b>x</b>", settings, {500, 0});
  ASSERT_EQ(t.runs.size(), 1u);
  EXPECT_EQ(t.runs[0].text, "<b>x</b>");
  EXPECT_EQ(t.runs[0].face, FontFace::Regular);
}

// The real font: what the window and the screenshots use.
class TextLayoutTtf : public ::testing::Test {
 protected:
  TtfFontLibrary fonts;
  FontFamily family = FontFamily::Default();
};

TEST_F(TextLayoutTtf, MeasuresCyrillicConsistently) {
  ASSERT_TRUE(fonts.Ready());
  const float privet = fonts.MeasureWidth(family, FontFace::Regular, 32, "Привет");
  const float space = fonts.MeasureWidth(family, FontFace::Regular, 32, " ");
  const float mir = fonts.MeasureWidth(family, FontFace::Regular, 32, "мир");
  const float whole = fonts.MeasureWidth(family, FontFace::Regular, 32, "Привет мир");
  EXPECT_GT(privet, 60);
  EXPECT_GT(mir, 30);
  EXPECT_NEAR(whole, privet + space + mir, 2);
  EXPECT_EQ(fonts.MeasureWidth(family, FontFace::Regular, 32, "Привет"), privet);  // cached, same
  EXPECT_GT(fonts.MeasureWidth(family, FontFace::Bold, 32, "Привет"), privet);
  EXPECT_NEAR(fonts.MeasureWidth(family, FontFace::Regular, 64, "Привет"), 2 * privet, 3);

  FontLineMetrics m = fonts.LineMetrics(family, FontFace::Regular, 32);
  EXPECT_GT(m.ascent, 20);
  EXPECT_GT(m.descent, 4);
  EXPECT_GE(m.lineSkip, m.Height());

  TextLayout layout(fonts);
  TextSettings s;
  s.fontSize = 32;
  EXPECT_NEAR(layout.PreferredWidth("Привет мир", s), whole, 2);
  EXPECT_EQ(layout.Layout("Привет мир", s, {privet + 5, 0}).lines.size(), 2u);
}

TEST_F(TextLayoutTtf, AFamilyWithoutStyleFilesStillDrawsEveryFace) {
  FontFamily regularOnly = FontFamily::FromFiles(family.regular);
  const float regular = fonts.MeasureWidth(regularOnly, FontFace::Regular, 30, "Bold text");
  EXPECT_GT(fonts.MeasureWidth(regularOnly, FontFace::Bold, 30, "Bold text"), regular);  // emboldened
  EXPECT_GT(fonts.MeasureWidth(regularOnly, FontFace::Italic, 30, "Bold text"), 0);
  EXPECT_NE(fonts.Open(regularOnly, FontFace::Italic, 30).id, fonts.Open(regularOnly, FontFace::Regular, 30).id);
}

TEST_F(TextLayoutTtf, AMissingFontFileIsReportedOnceAndReplaced) {
  LogCapture log;
  FontFamily missing = FontFamily::FromFiles("/nonexistent/font.ttf");
  EXPECT_GT(fonts.MeasureWidth(missing, FontFace::Regular, 20, "text"), 10);
  EXPECT_GT(fonts.MeasureWidth(missing, FontFace::Regular, 24, "text"), 10);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("/nonexistent/font.ttf"));
}

TEST_F(TextLayoutTtf, KeepsABoundedNumberOfFontsOpen) {
  for (int size = 1; size <= 120; ++size) fonts.MeasureWidth(family, FontFace::Regular, size, "x");
  EXPECT_LE(fonts.OpenFontCount(), TtfFontLibrary::kMaxOpenFonts);
  EXPECT_GT(fonts.MeasureWidth(family, FontFace::Regular, 3, "x"), 0);  // reopened on demand
}

}  // namespace
}  // namespace Engine
