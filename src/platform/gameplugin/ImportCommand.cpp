#include "platform/gameplugin/ImportCommand.h"

#include "platform/gameplugin/PackImporter.h"

namespace Engine {

int RunImportCommand(const std::vector<std::string>& files, const GamePluginSettings& settings,
                     std::ostream& out) {
  if (files.empty()) {
    out << "usage: quillfen import FILE...  (.mcpack, .mcaddon, .mcworld or .mctemplate files)\n";
    return 2;
  }
  int status = 0;
  for (const std::string& file : files) {
    ImportResult result = ImportFile(file, "", settings);
    if (result.ok)
      out << file << ": " << result.message << '\n';
    else if (result.alreadyInstalled)
      out << file << ": already installed, nothing changed: " << result.message << '\n';
    else
      out << file << ": not imported: " << result.message << '\n';
    if (!result.ok) status = 1;
  }
  out.flush();
  return status;
}

}  // namespace Engine
