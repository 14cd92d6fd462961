#include "platform/render/sdl/SdlWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

#include <SDL.h>

#include "platform/host/Application.h"
#include "platform/host/Log.h"
#include "platform/render/sdl/ImageDecode.h"

namespace Engine {
namespace {

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

KeyModifiers Modifiers() {
  const SDL_Keymod m = SDL_GetModState();
  return {(m & KMOD_SHIFT) != 0, (m & KMOD_CTRL) != 0, (m & KMOD_ALT) != 0};
}

// The X server's resource string (what xrdb loaded), read through the libX11 that SDL's X11 driver
// loads anyway; empty when there is none.
std::string X11Resources() {
  void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) return {};
  using OpenDisplay = void* (*)(const char*);
  using CloseDisplay = int (*)(void*);
  using ResourceString = char* (*)(void*);
  auto open = reinterpret_cast<OpenDisplay>(dlsym(lib, "XOpenDisplay"));
  auto close = reinterpret_cast<CloseDisplay>(dlsym(lib, "XCloseDisplay"));
  auto resources = reinterpret_cast<ResourceString>(dlsym(lib, "XResourceManagerString"));
  std::string text;
  if (open && close && resources) {
    if (void* display = open(nullptr)) {
      if (const char* s = resources(display)) text = s;
      close(display);
    }
  }
  dlclose(lib);
  return text;
}

}  // namespace

SdlWindow::Size2 SdlWindow::FirstSize(int width, int height, double scale, int usableWidth, int usableHeight) {
  double w = std::max(1, width), h = std::max(1, height);
  if (scale > 1) w *= scale, h *= scale;
  if (usableWidth > 0 && usableHeight > 0) {
    const double fit = std::min({1.0, 0.9 * usableWidth / w, 0.9 * usableHeight / h});
    w *= fit, h *= fit;
  }
  return {std::max(1, static_cast<int>(w)), std::max(1, static_cast<int>(h))};
}

double SdlWindow::DesktopScale(const char* gdkScale, const std::string& xResources) {
  if (gdkScale && *gdkScale) {
    char* end = nullptr;
    const long v = std::strtol(gdkScale, &end, 10);
    if (*end == '\0' && v >= 1 && v <= 8) return static_cast<double>(v);
  }
  // Lines of "name:<blanks>value".
  for (size_t at = 0; at < xResources.size();) {
    size_t end = xResources.find('\n', at);
    if (end == std::string::npos) end = xResources.size();
    const std::string line = xResources.substr(at, end - at);
    at = end + 1;
    const size_t colon = line.find(':');
    if (colon == std::string::npos || line.substr(0, colon) != "Xft.dpi") continue;
    const char* value = line.c_str() + colon + 1;
    char* stop = nullptr;
    const double dpi = std::strtod(value, &stop);
    if (stop == value) return 1;
    while (*stop == ' ' || *stop == '\t' || *stop == '\r') ++stop;
    if (*stop != '\0' || !(dpi > 96 && dpi <= 96 * 8)) return 1;
    return dpi / 96;
  }
  return 1;
}

std::shared_ptr<SdlWindow> SdlWindow::Create(const Options& options, std::string& error) {
  if (!Set("SDL_VIDEODRIVER") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    error = "no display to open a window on (set DISPLAY, or SDL_VIDEODRIVER=dummy for a window without a screen)";
    return nullptr;
  }
  // The first click on an unfocused window is a tap too, as on a phone.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Desktops match a window to its launcher entry (and so to its icon) by its class, which this
  // SDL reads from the environment when the video starts; a class the user set is kept.
  const std::string& appId = Application::identifier();
  ::setenv("SDL_VIDEO_X11_WMCLASS", appId.c_str(), /*overwrite=*/0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", appId.c_str(), /*overwrite=*/0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start SDL video: ") + SDL_GetError();
    return nullptr;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && std::strcmp(driver, "offscreen") == 0 && !(asked && std::strstr(asked, "offscreen"))) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // Mostly a DISPLAY left over from elsewhere (sudo, ssh without X forwarding): name it.
    error = "cannot reach the display";
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
      if (Set(name)) error += std::string(" ") + name + "=" + std::getenv(name);
    error += " (SDL fell back to its offscreen driver)";
    return nullptr;
  }

  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
  // Wayland compositors scale a window that does not ask for high density themselves.
  const double scale = driver && std::strcmp(driver, "x11") == 0 ? DesktopScale(std::getenv("GDK_SCALE"), X11Resources()) : 1.0;
  const Size2 first = FirstSize(options.width, options.height, scale, usable.w, usable.h);
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = first.width, h = first.height;
  if (const std::optional<Rect> place = options.place ? options.place(DisplayAreas()) : std::nullopt) {
    x = static_cast<int>(place->x), y = static_cast<int>(place->y);
    w = std::max(1, static_cast<int>(place->width)), h = std::max(1, static_cast<int>(place->height));
  }
  Uint32 flags = SDL_WINDOW_SHOWN | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
  if (options.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  else if (options.maximized) flags |= SDL_WINDOW_MAXIMIZED;
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags);
  if (!window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, 180, 320);
  std::shared_ptr<SdlWindow> result(new SdlWindow);
  result->window_ = window;
  return result;
}

SdlWindow::~SdlWindow() {
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
}

Vector2 SdlWindow::Size() const {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

Rect SdlWindow::Place() const {
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
}

bool SdlWindow::IsFullScreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }
bool SdlWindow::IsMaximized() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0; }

bool SdlWindow::SetFullScreen(bool on, std::string& error) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) return true;
  error = SDL_GetError();
  return false;
}

std::vector<Rect> SdlWindow::DisplayAreas() {
  std::vector<Rect> areas;
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) != 0 && SDL_GetDisplayBounds(i, &r) != 0) continue;
    if (r.w > 0 && r.h > 0)
      areas.push_back({static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)});
  }
  return areas;
}

void SdlWindow::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

bool SdlWindow::SetIcon(const std::string& path, std::string& error) {
  SDL_Surface* icon = SdlImage::LoadFile(path, error);
  if (!icon) {
    error = "cannot load " + path + ": " + error;
    return false;
  }
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
  return true;
}

double SdlWindow::RefreshRate() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

std::string SdlWindow::DriverName() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

bool SdlWindow::Translate(const void* raw, WindowEvent& out) const {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  out = WindowEvent{};
  out.modifiers = Modifiers();
  // Mouse coordinates are in window units; the drawable may be larger on a high-density screen.
  int ww = 1, wh = 1, pw = 1, ph = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetWindowSizeInPixels(window_, &pw, &ph);
  const float sx = ww > 0 ? static_cast<float>(pw) / ww : 1, sy = wh > 0 ? static_cast<float>(ph) / wh : 1;
  auto at = [&](int x, int y) { return Vector2{x * sx, y * sy}; };

  switch (e.type) {
    case SDL_QUIT:
      out.type = WindowEvent::Type::Quit;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.type = e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Type::PointerDown : WindowEvent::Type::PointerUp;
      out.position = at(e.button.x, e.button.y);
      out.button = e.button.button;
      return true;
    case SDL_MOUSEMOTION:
      out.type = WindowEvent::Type::PointerMove;
      out.position = at(e.motion.x, e.motion.y);
      out.pointerHeld = (e.motion.state & SDL_BUTTON_LMASK) != 0;
      return true;
    case SDL_MOUSEWHEEL: {
      out.type = WindowEvent::Type::Wheel;
      float dx = e.wheel.preciseX, dy = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dx = -dx, dy = -dy;
      out.wheel = {dx, dy};
      out.position = at(e.wheel.mouseX, e.wheel.mouseY);
      return true;
    }
    case SDL_KEYDOWN:
      out.repeat = e.key.repeat != 0;
      out.key = e.key.keysym.sym;
      out.type = (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) ? WindowEvent::Type::Back
                                                                                       : WindowEvent::Type::Key;
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        out.type = WindowEvent::Type::Resized;
        Vector2 s = Size();
        out.width = static_cast<int>(s.x), out.height = static_cast<int>(s.y);
        return true;
      }
      if (e.window.event == SDL_WINDOWEVENT_MOVED) {
        out.type = WindowEvent::Type::Moved;
        return true;
      }
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        out.type = WindowEvent::Type::Exposed;
        return true;
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        out.type = WindowEvent::Type::FocusLost;
        return true;
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        out.type = WindowEvent::Type::FocusGained;
        return true;
      }
      return false;
    case SDL_DROPBEGIN: out.type = WindowEvent::Type::DropBegin; return true;
    case SDL_DROPCOMPLETE: out.type = WindowEvent::Type::DropComplete; return true;
    case SDL_DROPFILE:
      if (!e.drop.file) return false;
      out.type = WindowEvent::Type::DropFile;
      out.path = e.drop.file;
      SDL_free(e.drop.file);
      return true;
    default:
      if (e.type >= SDL_USEREVENT && e.type < SDL_LASTEVENT) {
        out.type = WindowEvent::Type::Wake;
        return true;
      }
      return false;
  }
}

bool SdlWindow::PollEvent(WindowEvent& event) {
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (Translate(&e, event)) return true;
  return false;
}

bool SdlWindow::WaitEvent(WindowEvent& event, int timeoutMs) {
  const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(std::max(0, timeoutMs));
  SDL_Event e;
  while (true) {
    const Uint64 now = SDL_GetTicks64();
    const int left = now >= deadline ? 0 : static_cast<int>(deadline - now);
    if (!SDL_WaitEventTimeout(&e, left)) return false;
    if (Translate(&e, event)) return true;
    if (left == 0) return false;
  }
}

}  // namespace Engine
