// Text from outside (file names, option values, pack names) made safe to print on a terminal: a
// raw ESC could recolour it, move the cursor or retitle the window.
//
//   std::cerr << Engine::EscapeForTerminal(name) << '\n';
//
// Any thread; pure functions.
#pragma once

#include <string>
#include <string_view>

namespace Engine {

// Control characters (C0, DEL, and C1 written in UTF-8) and the bidirectional formatting
// characters become visible escapes ("\e", "\n", "\x07", "\u009b", "\u202e"); bytes that are not
// UTF-8 become "\xNN"; a backslash is doubled, so that "\e" in a name is not read as an escape.
// Everything else, including non-ASCII letters, is kept as it is.
std::string EscapeForTerminal(std::string_view text);

}  // namespace Engine
