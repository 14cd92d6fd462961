// Facts about the running application and its screen, set by the host driver at start (from the
// command line in headless runs) and read by app code through the static accessors. They belong
// to the current host: a fresh host starts with the defaults below. Main thread only.
//
//   std::string dir = Engine::Application::persistentDataPath();
//   float dpi = Engine::Screen::dpi();
#pragma once

#include <memory>
#include <string>

#include "platform/host/Math.h"
#include "platform/host/SystemLanguage.h"

namespace Engine {

// Opens web and mail addresses in the system's browser or mail app.
class IUrlOpener {
 public:
  virtual ~IUrlOpener() = default;
  // Returns false when the address was refused or could not be handed on.
  virtual bool OpenUrl(const std::string& url) = 0;
};

struct ApplicationFacts {
  std::string persistentDataPath;  // writable, per user
  std::string assetsPath;          // read-only data shipped with the app
  std::string identifier = "io.quillfen.installer";
  std::string version = "0.1.0";
  SystemLanguage systemLanguage = SystemLanguage::English;
  bool headless = true;
  int screenWidth = 1080;
  int screenHeight = 1920;
  float dpi = 420;
  Rect safeArea{0, 0, 1080, 1920};  // pixels, origin at the lower-left corner
  std::shared_ptr<IUrlOpener> urlOpener;
};

class Application {
 public:
  static ApplicationFacts& Facts();
  static const std::string& persistentDataPath() { return Facts().persistentDataPath; }
  static const std::string& assetsPath() { return Facts().assetsPath; }
  static const std::string& identifier() { return Facts().identifier; }
  static SystemLanguage systemLanguage() { return Facts().systemLanguage; }
  static bool isHeadless() { return Facts().headless; }
  // Hands `url` to the URL opener; false when there is none or it refused.
  static bool OpenURL(const std::string& url);
};

class Screen {
 public:
  static int width() { return Application::Facts().screenWidth; }
  static int height() { return Application::Facts().screenHeight; }
  static Vector2 size() { return {static_cast<float>(width()), static_cast<float>(height())}; }
  static float dpi() { return Application::Facts().dpi; }
  static Rect safeArea() { return Application::Facts().safeArea; }
};

}  // namespace Engine
