// Small game folders written by the pack screens' tests.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace QfPacks {

namespace fs = std::filesystem;

inline fs::path TempFolder(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("qf-packs-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A pack folder with a manifest of its own; `dependsOn` is one uuid or empty.
inline void WritePack(const fs::path& gameDir, const std::string& kindFolder, const std::string& folder,
                      const std::string& name, const std::string& uuid, const std::string& dependsOn = {}) {
  fs::path dir = gameDir / kindFolder / folder;
  fs::create_directories(dir);
  bool behavior = kindFolder.find("behavior") != std::string::npos;
  std::ofstream(dir / "manifest.json")
      << R"({"format_version": 2, "header": {"name": ")" << name << R"(", "description": "About )" << name
      << R"(.", "uuid": ")" << uuid << R"(", "version": [1, 0, 0], "min_engine_version": [1, 20, 0]},)"
      << R"( "modules": [{"type": ")" << (behavior ? "data" : "resources") << R"(", "uuid": ")" << uuid.substr(0, 24)
      << R"(999999999999", "version": [1, 0, 0]}])"
      << (dependsOn.empty() ? "" : R"(, "dependencies": [{"uuid": ")" + dependsOn + R"(", "version": [1, 0, 0]}])")
      << "}\n";
}

// A world with a level.dat the game (and the doctor) can read, and the given behaviour list.
inline void WriteWorld(const fs::path& gameDir, const std::string& folder, const std::string& name,
                       const std::string& behaviorList = {}) {
  fs::path dir = gameDir / "minecraftWorlds" / folder;
  fs::create_directories(dir);
  std::ofstream(dir / "levelname.txt") << name << "\n";
  // Little-endian NBT after the 8-byte header: an empty root compound.
  const char level[] = {10, 0, 0, 0, 4, 0, 0, 0, 10, 0, 0, 0};
  std::ofstream(dir / "level.dat", std::ios::binary).write(level, sizeof level);
  if (!behaviorList.empty()) std::ofstream(dir / "world_behavior_packs.json") << behaviorList;
}

inline std::string Uuid(int n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08x-0000-4000-8000-%012x", n, n);
  return buf;
}

}  // namespace QfPacks
