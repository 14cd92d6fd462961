#include "platform/gameplugin/InstalledPacks.h"

#include <algorithm>
#include <system_error>

namespace Engine {

std::vector<InstalledPack> ListInstalledPacks(const std::filesystem::path& gameDir, PackKind kind) {
  std::vector<InstalledPack> packs;
  std::error_code ec;
  std::filesystem::directory_iterator it(gameDir / KindFolder(kind), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code typeError;
    if (name.empty() || name[0] == '.' || !it->is_directory(typeError)) continue;
    std::string error;
    if (auto manifest = PackManifest::Load(it->path() / "manifest.json", error))
      packs.push_back({name, it->path(), std::move(*manifest)});
  }
  std::sort(packs.begin(), packs.end(),
            [](const InstalledPack& a, const InstalledPack& b) { return a.folderName < b.folderName; });
  return packs;
}

}  // namespace Engine
