// The keys the UI answers to (focus moves, activation, scrolling, the back key) and their names
// as scripts and the command line write them: "Tab", "Shift+Tab", "Return", "space", "Up",
// "Down", "Left", "Right", "Home", "End", "PageUp", "PageDown", "Escape".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Engine {

enum class Key { Tab, Return, Space, Up, Down, Left, Right, Home, End, PageUp, PageDown, Escape };

struct KeyPress {
  Key key = Key::Tab;
  bool shift = false;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// The key a name stands for; none for a name not in the list above (names are exact).
std::optional<KeyPress> KeyFromName(std::string_view name);
std::string KeyName(KeyPress key);
// Every name, comma-separated, for messages.
std::string KeyNames();

}  // namespace Engine
