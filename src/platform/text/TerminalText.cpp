#include "platform/text/TerminalText.h"

#include <cstdint>

#include <fmt/format.h>

#include "platform/text/Utf8.h"

namespace Engine {

namespace {

// Bidirectional formatting characters reorder what follows them on the screen, so a name
// "x\u202egpj.mcpack" shows as "xkcapcm.jpg"; they are escaped like control characters.
bool IsBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string EscapeForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = Utf8::ValidSequenceLength(text, i);
    if (n == 0) {
      out += fmt::format("\\x{:02x}", c);
      ++i;
      continue;
    }
    std::size_t length = 0;
    const char32_t point = n > 1 ? Utf8::Decode(text, i, length) : c;
    if (n == 1 && (c < 0x20 || c == 0x7f)) {
      switch (c) {
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case 0x1b: out += "\\e"; break;
        default: out += fmt::format("\\x{:02x}", c);
      }
    } else if (c == '\\') {
      out += "\\\\";  // so that a name's own "\e" cannot pass for an escape
    } else if (n == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0) {
      out += fmt::format("\\u{:04x}", static_cast<unsigned char>(text[i + 1]));  // C1 controls
    } else if (IsBidiControl(point)) {
      out += fmt::format("\\u{:04x}", static_cast<std::uint32_t>(point));
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  return out;
}

}  // namespace Engine
