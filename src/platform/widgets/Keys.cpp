#include "platform/widgets/Keys.h"

namespace Engine {
namespace {

struct Named {
  const char* name;
  KeyPress key;
};
constexpr Named kNames[] = {
    {"Tab", {Key::Tab, false}},       {"Shift+Tab", {Key::Tab, true}},  {"Return", {Key::Return, false}},
    {"space", {Key::Space, false}},   {"Up", {Key::Up, false}},         {"Down", {Key::Down, false}},
    {"Left", {Key::Left, false}},     {"Right", {Key::Right, false}},   {"Home", {Key::Home, false}},
    {"End", {Key::End, false}},       {"PageUp", {Key::PageUp, false}}, {"PageDown", {Key::PageDown, false}},
    {"Escape", {Key::Escape, false}},
};

}  // namespace

std::optional<KeyPress> KeyFromName(std::string_view name) {
  for (const Named& n : kNames)
    if (name == n.name) return n.key;
  return std::nullopt;
}

std::string KeyName(KeyPress key) {
  for (const Named& n : kNames)
    if (n.key == key) return n.name;
  // Shift with a key that has no name of its own.
  if (key.shift) return "Shift+" + KeyName({key.key, false});
  return "?";
}

std::string KeyNames() {
  std::string out;
  for (const Named& n : kNames) out += (out.empty() ? "" : ", ") + std::string(n.name);
  return out;
}

}  // namespace Engine
