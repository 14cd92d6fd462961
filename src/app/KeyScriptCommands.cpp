#include "app/KeyScriptCommands.h"

#include <fmt/format.h>

#include "platform/host/GameObject.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/FocusNavigator.h"
#include "platform/widgets/Selectable.h"

void RegisterKeyScriptCommands(ScriptCommands& commands) {
  commands.Add("key", [](ScriptContext& ctx, const std::vector<std::string>& args) {
    if (args.size() != 1) throw ScriptError("usage: key NAME");
    std::optional<Engine::KeyPress> key = Engine::KeyFromName(args[0]);
    if (!key) throw ScriptError(fmt::format("key: unknown key '{}' (known: {})", args[0], Engine::KeyNames()));
    Engine::EventSystem::For(ctx.host).KeyDown(*key);
    ctx.host.RunFrame();
  });

  commands.Add("expect-focus", [](ScriptContext& ctx, const std::vector<std::string>& args) {
    if (args.size() != 1) throw ScriptError("usage: expect-focus PATH|none");
    const Engine::FocusNavigator* focus = Engine::FocusNavigator::Find(ctx.host);
    const Engine::FocusStop stop = focus && focus->RingVisible() ? focus->Focused() : Engine::FocusStop{};
    Engine::GameObject* shown = stop.object();
    std::string got = shown ? "'" + shown->Path() + "'" : "no focus ring";
    if (stop.link >= 0) got += fmt::format(" (its link {})", stop.link + 1);
    if (args[0] == "none") {
      if (shown) throw ScriptError("expect-focus none: the focus is on " + got);
      return;
    }
    Engine::GameObject* expected = ctx.findOne(args[0]);
    if (shown != expected)
      throw ScriptError(fmt::format("expect-focus {}: expected the focus on '{}', got {}", args[0], expected->Path(), got));
  });
}
