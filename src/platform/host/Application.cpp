#include "platform/host/Application.h"

#include "platform/host/Input.h"
#include "platform/host/Log.h"
#include "platform/host/PerHost.h"

namespace Engine {

namespace {
PerHost<ApplicationFacts> factsOfHost;
PerHost<Input::InputState> inputOfHost;
}  // namespace

ApplicationFacts& Application::Facts() { return *factsOfHost; }

Input::InputState& Input::State() { return *inputOfHost; }

bool Application::OpenURL(const std::string& url) {
  auto& opener = Facts().urlOpener;
  if (!opener) {
    Log::Warning("No URL opener: " + url);
    return false;
  }
  return opener->OpenUrl(url);
}

}  // namespace Engine
