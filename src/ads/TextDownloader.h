// Fetches a text over HTTP as a timed routine; an on-demand object named "TextDownloader".
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/host/Component.h"

class TextDownloader : public Engine::Behaviour {
 public:
  // The downloader, created on first use (or when its object has been destroyed).
  static TextDownloader* Instance();
  static void Instance(TextDownloader* value);
  static void Init();

  // Starts the download and returns at once; `callback` gets the body text on success and
  // none on any failure (connection, HTTP status, data processing).
  void DownloadConfig(const std::string& url, std::function<void(std::optional<std::string>)> callback);

 private:
  Engine::Routine DownloadRoutine(std::string url, std::function<void(std::optional<std::string>)> callback);
  static inline Engine::Ref<TextDownloader> instance;
};
