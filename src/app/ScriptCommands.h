// The commands a headless script can run, by name. The runner owns the table; each area adds the
// commands it serves (the host's in ScriptRunner.cpp, the widgets' in WidgetScriptCommands.cpp).
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/Host.h"

// A failed command or expectation; stops the run with exit status 1.
struct ScriptError : std::runtime_error {
  explicit ScriptError(const std::string& what) : std::runtime_error(what) {}
};

struct ScriptContext {
  Engine::Host& host;
  std::string screenshotDir;
  // The one object that PATH names; throws ScriptError when none or several do.
  std::function<Engine::GameObject*(const std::string& path)> findOne;
};

class ScriptCommands {
 public:
  using Handler = std::function<void(ScriptContext&, const std::vector<std::string>& args)>;
  void Add(std::string name, Handler h) { handlers_[std::move(name)] = std::move(h); }
  const Handler* Find(const std::string& name) const {
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, Handler> handlers_;
};
