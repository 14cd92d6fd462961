#include "platform/gameplugin/ImportCommon.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/gameplugin/ImportFailure.h"
#include "platform/text/Ascii.h"

namespace Engine::Importer {

std::string Extension(const std::filesystem::path& p) { return Ascii::Lower(p.extension().string()); }

std::optional<FileType> TypeOf(const std::string& ext) {
  if (ext == ".mcaddon") return FileType::Addon;
  for (const PackKindInfo& info : PackKinds()) {
    if (info.extension != ext) continue;
    if (info.kind == PackKind::World) return FileType::World;
    if (info.kind == PackKind::WorldTemplate) return FileType::Template;
    return FileType::Pack;
  }
  return std::nullopt;
}

std::string KnownExtensions() {
  std::vector<std::string_view> exts;
  for (const PackKindInfo& info : PackKinds())
    if (std::find(exts.begin(), exts.end(), info.extension) == exts.end()) exts.push_back(info.extension);
  exts.insert(exts.begin() + 1, ".mcaddon");
  std::string out;
  for (std::size_t i = 0; i < exts.size(); ++i)
    out += (i == 0 ? "" : i + 1 == exts.size() ? " or " : ", ") + std::string(exts[i]);
  return out;
}

void CannotWrite(const std::string& what, int err) {
  if (err == ENOSPC || err == EDQUOT)
    throw ImportFailure("There is not enough disk space to import the file");
  throw ImportFailure("The pack could not be written to the game's folder (" + what + "): " +
                      std::strerror(err));
}

}  // namespace Engine::Importer
