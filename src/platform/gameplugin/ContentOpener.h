// The desktop's content opener: offers a file to whichever program handles its type, by starting
// the opener program (xdg-open unless the settings name another) with the file's path as its one
// argument. No shell is involved. Like the opener it stands in for, it reports nothing back
// beyond whether the request could be made.
//
// A relative path is made absolute first, so the opener never mistakes it for a URL or an
// option; a path that starts with "-" is refused outright. In headless runs nothing is started:
// the request is written to the log ("Open file: /path").
//
// Any thread.
#pragma once

#include <string>

#include "platform/gameplugin/GamePluginSettings.h"

namespace Engine {

class ContentOpener {
 public:
  explicit ContentOpener(GamePluginSettings settings) : settings_(std::move(settings)) {}

  // False, with an error in the log, when the path is refused or the opener cannot be started.
  bool Open(const std::string& path) const;

 private:
  GamePluginSettings settings_;
};

}  // namespace Engine
