#include "app/WidgetScriptCommands.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "platform/host/Application.h"
#include "platform/render/sdl/SdlRenderer.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/UiFonts.h"
#include "platform/widgets/UiRenderer.h"

namespace {

void ExpectCount(const std::vector<std::string>& args, size_t n, const char* usage) {
  if (args.size() != n) throw ScriptError(fmt::format("usage: {}", usage));
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Shows a text on one line in a message.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out + "\"";
}

// A distance in screen pixels, as a script writes it ("-600", "12.5").
float Distance(const std::string& s, const char* what) {
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || std::abs(v) > 100000)
    throw ScriptError(fmt::format("drag: {} must be a number of pixels, not '{}'", what, s));
  return v;
}

bool SafeName(const std::string& name) {
  if (name.empty() || name.size() > 128 || name[0] == '.') return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
  return true;
}

// One offscreen renderer for every screenshot of a run, remade if the screen size changes.
struct Shots {
  std::unique_ptr<Engine::SdlRenderer> renderer;
  int width = 0, height = 0;
};

using Args = std::vector<std::string>;

void Tap(ScriptContext& ctx, const Args& args) {
  ExpectCount(args, 1, "tap PATH");
  Engine::GameObject* object = ctx.findOne(args[0]);
  auto result = Engine::EventSystem::For(ctx.host).TapObject(object);
  if (!result.ok) throw ScriptError("tap " + args[0] + ": " + result.message);
  ctx.host.RunFrame();
}

// Press, one move and release in one frame, so the content moves by exactly the distance and
// keeps no inertia: a script knows where it ends up.
void Drag(ScriptContext& ctx, const Args& args) {
  ExpectCount(args, 3, "drag PATH DX DY");
  Engine::Vector2 delta{Distance(args[1], "DX"), Distance(args[2], "DY")};
  Engine::GameObject* object = ctx.findOne(args[0]);
  auto& events = Engine::EventSystem::For(ctx.host);
  if (std::hypot(delta.x, delta.y) < events.dragThreshold())
    throw ScriptError(fmt::format("drag {}: a move shorter than {:g} pixels is a tap, not a drag", args[0],
                                  events.dragThreshold()));
  auto check = events.CheckTap(object);
  if (!check.ok) throw ScriptError("drag " + args[0] + ": " + check.message);
  events.PointerDown(check.point);
  events.PointerMove(check.point + delta);
  events.PointerUp(check.point + delta);
  ctx.host.RunFrame();
}

void Back(ScriptContext& ctx, const Args& args) {
  ExpectCount(args, 0, "back");
  Engine::EventSystem::For(ctx.host).BackKey();
  ctx.host.RunFrame();
}

void Fingers(ScriptContext& ctx, const Args& args) {
  ExpectCount(args, 1, "fingers N");
  int n = -1;
  const std::string& s = args[0];
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size() || n < 0 || n > 10)
    throw ScriptError("fingers: N must be a whole number from 0 to 10, not '" + s + "'");
  Engine::EventSystem::For(ctx.host).SetExtraFingers(n);
}

void ExpectText(ScriptContext& ctx, const Args& args) {
  if (args.size() < 2) throw ScriptError("usage: expect-text PATH TEXT");
  Engine::GameObject* object = ctx.findOne(args[0]);
  std::string expected;
  for (size_t i = 1; i < args.size(); ++i) expected += (i > 1 ? " " : "") + args[i];
  expected = Unescape(expected);
  Engine::Text* text = object->GetComponent<Engine::Text>();
  if (!text) text = object->GetComponentInChildren<Engine::Text>(true);
  if (!text) throw ScriptError("expect-text " + args[0] + ": '" + object->Path() + "' has no Text, on itself or below");
  const std::string& raw = text->text();
  std::string shown = text->PlainText();
  if (raw == expected || (text->richText() && shown == expected)) return;
  std::string got = Quoted(raw);
  if (shown != raw) got += " (shown as " + Quoted(shown) + ")";
  throw ScriptError(fmt::format("expect-text {}: expected {}, got {} on '{}'", args[0], Quoted(expected), got,
                                text->gameObject()->Path()));
}

std::string ScreenshotPath(const ScriptContext& ctx, const Args& args) {
  ExpectCount(args, 1, "screenshot NAME");
  const std::string& name = args[0];
  if (!SafeName(name))
    throw ScriptError("screenshot: NAME may hold only letters, digits, '.', '-' and '_' (and not start with '.'): '" +
                      name + "'");
  if (ctx.screenshotDir.empty()) throw ScriptError("screenshot: no folder for screenshots (give --screenshots DIR)");
  std::error_code ec;
  std::filesystem::create_directories(ctx.screenshotDir, ec);
  if (ec) throw ScriptError("screenshot: cannot make the folder '" + ctx.screenshotDir + "': " + ec.message());
  return (std::filesystem::path(ctx.screenshotDir) / (name + ".png")).string();
}

void Screenshot(Shots& shots, ScriptContext& ctx, const Args& args) {
  const std::string path = ScreenshotPath(ctx, args);
  int width = Engine::Screen::width(), height = Engine::Screen::height();
  if (!shots.renderer || shots.width != width || shots.height != height) {
    std::string error;
    shots.renderer = Engine::SdlRenderer::CreateOffscreen(width, height, Engine::UiFonts::Library(), error);
    if (!shots.renderer) throw ScriptError("screenshot: no offscreen renderer: " + error);
    shots.width = width;
    shots.height = height;
  }
  Engine::UiRenderer ui(*shots.renderer);
  ui.DrawFrame(ctx.host);
  if (!shots.renderer->SavePng(path)) throw ScriptError("screenshot: cannot write '" + path + "'");
}

}  // namespace

void RegisterWidgetScriptCommands(ScriptCommands& commands) {
  commands.Add("tap", Tap);
  commands.Add("drag", Drag);
  commands.Add("back", Back);
  commands.Add("fingers", Fingers);
  commands.Add("expect-text", ExpectText);
  auto shots = std::make_shared<Shots>();
  commands.Add("screenshot", [shots](ScriptContext& ctx, const Args& args) { Screenshot(*shots, ctx, args); });
}
