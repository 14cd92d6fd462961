// A short message on the desktop for a program started without a terminal (a file manager
// opening a pack): through the desktop's notification service (notify-send) when it is there
// and shows it, else in an SDL message box: notify-send is often installed where no service
// runs (a bare X server, a minimal desktop), and then fails. SDL is loaded only here, when
// needed, so the pack commands start without it. Without a display nothing is shown and a
// warning is logged.
//
// Main thread; a message box blocks until it is closed.
#pragma once

#include <string>
#include <vector>

namespace Engine {

// The icon name of the notifications: the app's installed icon.
inline constexpr const char* kDesktopNoticeIcon = "io.quillfen.installer";

// Returns true when the notice was shown by either way.
bool ShowDesktopNotice(const std::string& title, const std::vector<std::string>& lines, bool failed);

// The message box, replaceable by tests (per process; nullptr restores SDL's). It returns true
// when it showed the message. Returns the one it replaced.
using MessageBoxShower = bool (*)(const std::string& title, const std::string& body, bool failed);
MessageBoxShower SetMessageBoxShower(MessageBoxShower shower);

}  // namespace Engine
