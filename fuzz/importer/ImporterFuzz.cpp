// Feeds each input to the manifest reader, and then, as an add-on file, through the whole import
// into a scratch game folder. The first byte picks the file kind (.mcpack, .mcaddon, .mcworld,
// .mctemplate); the rest is the archive.
//
//   qf_fuzz_importer fuzz/importer/corpus
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/gameplugin/PackImporter.h"
#include "platform/gameplugin/PackManifest.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Scratch() {
  static const fs::path root = [] {
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path p = base / ("qf-fuzz-importer-" + std::to_string(getpid()));
    fs::create_directories(p);
    return p;
  }();
  static const bool cleanupRegistered = [] {
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(Scratch(), ec);
    });
    return true;
  }();
  (void)cleanupRegistered;
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  (void)Engine::PackManifest::Parse(bytes, error);
  (void)Engine::SanitizeFolderName(bytes.substr(0, 300));
  if (size < 2) return 0;

  static const char* const kinds[] = {".mcpack", ".mcaddon", ".mcworld", ".mctemplate"};
  const fs::path& root = Scratch();
  const fs::path input = root / (std::string("input") + kinds[data[0] % 4]);
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(bytes.data() + 1, static_cast<std::streamsize>(size - 1));
  }
  const fs::path game = root / "com.mojang";
  fs::create_directories(game);
  Engine::GamePluginSettings settings;
  settings.gameDir = game;
  settings.limits.maxEntries = 2000;
  settings.limits.maxTotalBytes = 16 << 20;
  settings.limits.ratioFloorBytes = 4 << 20;
  Engine::ImportResult result = Engine::ImportFile(input, "", settings);
  if (result.message.empty()) __builtin_trap();  // every outcome is put in words
  std::error_code ec;
  fs::remove(input, ec);
  // Whatever the archive held, nothing may land beside the game folder.
  for (const auto& entry : fs::directory_iterator(root))
    if (entry.path() != game) __builtin_trap();
  fs::remove_all(game, ec);
  return 0;
}
