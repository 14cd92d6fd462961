#include "app/packcommands/PackCommandSupport.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include "platform/gameplugin/DesktopNotice.h"
#include "platform/gameplugin/GameFolderCommit.h"
#include "platform/gameplugin/GameFolders.h"
#include "platform/host/Log.h"
#include "platform/text/TerminalText.h"

bool GameFolderReady(const std::filesystem::path& gameDir, bool defaulted, std::ostream& err, bool notify) {
  std::error_code ec;
  if (std::filesystem::is_directory(gameDir, ec)) return true;
  const std::string message = Engine::MissingGameFolderMessage(gameDir, defaulted);
  err << "quillfen: " << Engine::EscapeForTerminal(message) << '\n';
  if (notify) Engine::ShowDesktopNotice("Quillfen: nothing was imported", {message}, /*failed=*/true);
  return false;
}

std::function<void()> WaitingNotice(std::ostream& err, const std::string& prefix, const std::filesystem::path& gameDir) {
  return [&err, prefix, gameDir] {
    err << prefix << ": "
        << Engine::EscapeForTerminal("waiting for an import or another change in " + gameDir.string() + " to finish")
        << std::endl;
  };
}

void SettleBeforeReading(const std::filesystem::path& gameDir, std::ostream& err) {
  if (!Engine::SettleGameFolder(gameDir, WaitingNotice(err, "quillfen", gameDir)))
    Engine::Log::Warning("Could not lock " + gameDir.string() + ": " + std::strerror(errno));
}
