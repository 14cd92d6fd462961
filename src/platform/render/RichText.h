// The rich-text markup of text elements, parsed into styled runs.
//
// Supported tags (names are case-insensitive):
//   <b> <i> <u> <s>                bold, italic, underline, strikethrough
//   <color=#RGB|#RGBA|#RRGGBB|#RRGGBBAA|name>  also quoted: <color="#ff0000">
//   <size=24> <size=24px>          absolute size in pixels
//   <size=150%> <size=1.5em>       relative to the element's font size
//   <size=+4> <size=-4>            offset from the element's font size, in pixels
//   <link="id"> <link=id>          a hit-testable span; every opening makes a new link entry
//   <br>                           line break (as is "\n")
//   <noparse>...</noparse>         everything inside is shown as written
//   </b> </color> ...              close the innermost open tag of that kind
// A tag that is malformed or unknown is shown as literal text; a close without an open tag is
// dropped; opens beyond kMaxDepth are shown as literal text. Nothing here ever fails: any bytes
// parse, invalid UTF-8 becomes U+FFFD, tabs become four spaces, other control characters go.
//
// Stateless; any thread may call.
//
//   ParsedText t = RichText::Parse("Read the <link=\"terms\"><u>terms</u></link>.");
//   // t.runs: "Read the ", "terms" (underline, link 0), "."; t.links[0] == "terms"
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/Math.h"

namespace Engine {

struct TextStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  bool hasColor = false;  // when false the element's own colour applies
  Color color;
  // The font size is absoluteSize when that is positive, else base * sizeScale + sizeOffset.
  float absoluteSize = 0;
  float sizeScale = 1;
  float sizeOffset = 0;
  int link = -1;  // index into ParsedText::links, -1 outside any link

  float ResolveSize(float baseSize) const;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct TextRun {
  std::string text;  // valid UTF-8; '\n' marks a line break; no other control characters
  TextStyle style;
};

struct ParsedText {
  std::vector<TextRun> runs;        // adjacent runs always differ in style; none is empty
  std::vector<std::string> links;   // link ids, in order of opening

  // The visible characters without any markup.
  std::string PlainText() const;
};

class RichText {
 public:
  static constexpr int kMaxDepth = 32;
  static constexpr float kMaxFontSize = 1000;

  // With richText false the whole text is one plain run (still cleaned as described above).
  static ParsedText Parse(std::string_view text, bool richText = true);

  // "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a colour name (red, green, blue, white, black,
  // yellow, orange, purple, grey/gray, cyan, magenta), case-insensitive.
  static bool ParseColor(std::string_view text, Color& color);
};

}  // namespace Engine
