#include "platform/host/Application.h"

#include "platform/host/Log.h"

namespace Engine {

ApplicationFacts& Application::Facts() {
  static ApplicationFacts facts;
  return facts;
}

bool Application::OpenURL(const std::string& url) {
  auto& opener = Facts().urlOpener;
  if (!opener) {
    Log::Warning("No URL opener: " + url);
    return false;
  }
  return opener->OpenUrl(url);
}

}  // namespace Engine
