// Opens web and mail addresses with the desktop's opener (xdg-open), started without a shell.
// Only http, https and mailto addresses are handed on; anything else is refused with a warning.
// Headless runs log the request instead. Main thread only.
#pragma once

#include <string>

#include "platform/host/Application.h"

class DesktopUrlOpener : public Engine::IUrlOpener {
 public:
  explicit DesktopUrlOpener(bool headless, std::string program = "xdg-open")
      : headless_(headless), program_(std::move(program)) {}
  bool OpenUrl(const std::string& url) override;

  // http://, https:// (with a host) or mailto: addresses without spaces or control characters.
  static bool IsAllowed(const std::string& url);

 private:
  bool headless_;
  std::string program_;
};
