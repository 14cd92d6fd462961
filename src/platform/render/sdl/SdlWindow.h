// A real desktop window (portrait, resizable) and its events, translated to what the UI needs:
// pointer down/up/move in pixels of the window's drawable, wheel, the back key (Escape or the
// system back key), other keys, quit, resize. Draw into it with SdlRenderer::CreateForWindow.
//
// The window refuses to open when there is no display (no DISPLAY, no WAYLAND_DISPLAY and no
// SDL_VIDEODRIVER chosen), rather than letting SDL fall back to its EGL offscreen driver.
// SDL_VIDEODRIVER=dummy gives a window without a screen, for tests.
//
// Main thread only (SDL's video and events are).
//
//   std::string error;
//   auto window = SdlWindow::Create({.title = "Quillfen", .width = 540, .height = 960}, error);
//   auto renderer = SdlRenderer::CreateForWindow(window, fonts, error);
//   for (WindowEvent e; window->PollEvent(e);) { ... }
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/Math.h"

struct SDL_Window;

namespace Engine {

struct KeyModifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
};

struct WindowEvent {
  // Exposed: the window's pixels were lost and must be drawn again. Wake: an event registered with
  // SDL_RegisterEvents (another thread woke the loop). DropBegin, DropFile (one per file) and
  // DropComplete: files dropped on the window together. Moved: the window's position on the
  // desktop changed.
  enum class Type { None, PointerDown, PointerUp, PointerMove, Wheel, Back, Key, Quit, Resized, Moved, FocusLost, FocusGained, Exposed, Wake,
                    DropBegin, DropFile, DropComplete };
  Type type = Type::None;
  Vector2 position;           // pointer and wheel events: the pointer, in drawable pixels
  Vector2 wheel;              // Wheel: y > 0 scrolls up (away from the user)
  int button = 0;             // PointerDown/Up: 1 left, 2 middle, 3 right
  bool pointerHeld = false;   // PointerMove: the left button is down
  int key = 0;                // Key: the SDL key code
  bool repeat = false;        // Back and Key: an auto-repeat of a held key
  KeyModifiers modifiers;     // held during the event
  int width = 0, height = 0;  // Resized: the new drawable size
  std::string path;           // DropFile: the file
};

class SdlWindow {
 public:
  struct Options {
    std::string title = "Quillfen";
    int width = 540;   // asked-for size, in the desktop's scaled units; see FirstSize
    int height = 960;
    bool resizable = true;
    // Where on the desktop to open, given the usable area of each display (DisplayAreas), in
    // the desktop's units: a place gives the position and exact size (no scaling); none, or no
    // chooser, opens centred at FirstSize.
    std::function<std::optional<Rect>(const std::vector<Rect>& displays)> place = nullptr;
    bool fullScreen = false;  // the desktop's full screen, on the display at `place`
    bool maximized = false;
  };

  // nullptr with the reason in error when no window can be opened.
  static std::shared_ptr<SdlWindow> Create(const Options& options, std::string& error);

  // The first window's size: the asked-for size times the desktop's scale, then shrunk, keeping its
  // shape, to nine tenths of the usable area (usable sides of 0 or less: not known, no limit).
  struct Size2 {
    int width = 0, height = 0;
    bool operator==(const Size2&) const = default;
  };
  static Size2 FirstSize(int width, int height, double scale, int usableWidth, int usableHeight);
  // The scale a desktop asks of X11 windows: GDK_SCALE (a whole number from 1 to 8) when set, else
  // the Xft.dpi line of the X resources over 96; 1 when neither says more. SDL's X11 driver opens
  // windows in device pixels and reads neither, so a 200 % desktop would get a half-size window.
  static double DesktopScale(const char* gdkScale, const std::string& xResources);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // The next pending event, translated; false when none is pending. SDL events the UI has no
  // use for are skipped.
  bool PollEvent(WindowEvent& event);
  // As PollEvent, waiting up to timeoutMs for one to arrive.
  bool WaitEvent(WindowEvent& event, int timeoutMs);

  // The drawable size in pixels.
  Vector2 Size() const;
  // Where the window is on the desktop and its size, in the desktop's units (not pixels).
  Rect Place() const;
  bool IsFullScreen() const;
  bool IsMaximized() const;
  // The desktop's full screen (no mode change) or back to the window; false with SDL's reason.
  bool SetFullScreen(bool on, std::string& error);
  // The usable area of every display now (the desktop without its panels), desktop units.
  static std::vector<Rect> DisplayAreas();
  void SetTitle(const std::string& title);
  // Sets the window's icon from a PNG file; false with the reason in error.
  bool SetIcon(const std::string& path, std::string& error);
  // The display's refresh rate in Hz; 60 when the display does not say.
  double RefreshRate() const;
  SDL_Window* Handle() const { return window_; }
  // The SDL video driver in use ("x11", "wayland", "dummy", ...).
  std::string DriverName() const;

 private:
  SdlWindow() = default;
  bool Translate(const void* sdlEvent, WindowEvent& out) const;

  SDL_Window* window_ = nullptr;
};

}  // namespace Engine
