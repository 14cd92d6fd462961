// The command line: options, their defaults, and --help.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/host/Log.h"
#include "platform/host/Math.h"

struct CommandLine {
  enum class Mode { Window, Headless, Import, Help, Version };
  Mode mode = Mode::Window;

  std::string script;          // headless: file with commands, "-" for standard input
  std::string screenshotDir;   // headless: where "screenshot NAME" writes
  std::string dataDir;         // persistent data folder
  std::string gameDir;         // the game's data folder (com.mojang)
  std::string scene;           // scene file; default: <assets>/scene.json
  std::string assetsDir;       // default: beside the executable
  std::string adsProfile;      // behaviour of the built-in test ad networks
  std::string systemLanguage;  // overrides the locale's language
  std::string configUrl;       // remote ad unit configuration
  std::string probeUrl;        // connectivity probe
  std::string logFile;
  Engine::LogLevel logLevel = Engine::LogLevel::Info;
  double frameStep = 1.0 / 60.0;  // headless virtual frame duration
  int screenWidth = 1080, screenHeight = 1920;
  float dpi = 420;
  std::optional<Engine::Rect> safeArea;
  std::vector<std::string> importFiles;
};

// Parses argv; on bad input throws std::invalid_argument with a message for the user.
CommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

// The documented defaults, resolved from the environment.
std::string DefaultDataDir();
