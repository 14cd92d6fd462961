#include "platform/gameplugin/DesktopNotice.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "platform/gameplugin/ChildProcesses.h"
#include "platform/host/Log.h"
#include "platform/text/Utf8.h"

namespace Engine {
namespace {

bool HasDisplay() {
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(var); v && *v) return true;
  return false;
}

// The notification body may be read as markup.
std::string EscapeMarkup(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

bool ShowWithNotifySend(const std::string& title, const std::string& body, bool failed) {
  std::string program = ChildProcesses::FindOnPath("notify-send");
  if (program.empty()) return false;
  std::string error;
  const int status = ChildProcesses::Run({program, "--app-name=Quillfen", std::string("--icon=") + kDesktopNoticeIcon,
                                          failed ? "--urgency=critical" : "--urgency=normal", "--", title,
                                          EscapeMarkup(body)},
                                         std::chrono::seconds(5), error);
  if (status == -1) {
    Log::Warning("Cannot show a desktop notification: " + error);
    return false;
  }
  // Still running: it is waiting on a service that exists, which shows the notice once it answers.
  if (status == 0 || status == ChildProcesses::kStillRunning) return true;
  Log::Warning("No desktop notification service took the message; showing it in a message box");
  return false;
}

bool ShowWithSdl(const std::string& title, const std::string& body, bool failed) {
  void* sdl = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!sdl) return false;
  // int SDL_ShowSimpleMessageBox(Uint32 flags, const char* title, const char* message, SDL_Window* window)
  using ShowFn = int (*)(std::uint32_t, const char*, const char*, void*);
  auto show = reinterpret_cast<ShowFn>(::dlsym(sdl, "SDL_ShowSimpleMessageBox"));
  constexpr std::uint32_t kError = 0x10, kInformation = 0x40;
  bool shown = show && show(failed ? kError : kInformation, title.c_str(), body.c_str(), nullptr) == 0;
  ::dlclose(sdl);
  return shown;
}

MessageBoxShower messageBox = nullptr;  // per process; tests set it

}  // namespace

MessageBoxShower SetMessageBoxShower(MessageBoxShower shower) {
  MessageBoxShower previous = messageBox;
  messageBox = shower;
  return previous;
}

bool ShowDesktopNotice(const std::string& title, const std::vector<std::string>& lines, bool failed) {
  // File names need not be UTF-8; the desktop's message services want it.
  std::string body;
  for (const std::string& line : lines) body += (body.empty() ? "" : "\n") + Utf8::Sanitize(line);
  if (!HasDisplay()) {
    Log::Warning("No desktop to show the outcome on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    return false;
  }
  if (ShowWithNotifySend(title, body, failed)) return true;
  if ((messageBox ? messageBox : ShowWithSdl)(title, body, failed)) return true;
  Log::Warning("Cannot show the outcome on the desktop: neither a notification service nor a message box is available");
  return false;
}

}  // namespace Engine
