#include "app/DesktopUrlOpener.h"

#include <algorithm>
#include <cctype>

#include "platform/gameplugin/ChildProcesses.h"
#include "platform/host/Log.h"
#include "platform/text/Ascii.h"

bool DesktopUrlOpener::IsAllowed(const std::string& url) {
  if (url.empty() || url.size() > 8192) return false;
  // Spaces and control characters never belong in an address; a leading "-" could pass for an
  // option of the opener.
  if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; })) return false;
  const std::string lower = Engine::Ascii::Lower(url);
  for (const char* scheme : {"http://", "https://"}) {
    std::string_view s(scheme);
    if (lower.starts_with(s)) return url.size() > s.size() && url[s.size()] != '/';
  }
  return lower.starts_with("mailto:") && url.size() > 7;
}

bool DesktopUrlOpener::OpenUrl(const std::string& url) {
  if (!IsAllowed(url)) {
    Engine::Log::Warning("Refused to open an address that is not a web or mail address: " + url);
    return false;
  }
  if (headless_) {
    Engine::Log::Info("Open URL: " + url);
    return true;
  }
  std::string error;
  if (!Engine::ChildProcesses::Start({program_, url}, error)) {
    Engine::Log::Error("Cannot open " + url + ": " + error);
    return false;
  }
  return true;
}
