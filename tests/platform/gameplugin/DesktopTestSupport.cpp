#include "DesktopTestSupport.h"

#include <fstream>

namespace QfTest {
namespace fs = std::filesystem;

void WriteRecordingProgram(const fs::path& program) {
  fs::create_directories(program.parent_path());
  const std::string out = program.string() + ".args";
  {
    std::ofstream script(program);
    script << "#!/bin/sh\n"
           << "out='" << out << "'\n"
           << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out\"\n";
  }
  fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

std::optional<std::vector<std::string>> RecordedArguments(const fs::path& program) {
  std::ifstream in(program.string() + ".args");
  if (!in) return std::nullopt;
  std::vector<std::string> args;
  for (std::string line; std::getline(in, line);) args.push_back(line);
  return args;
}

}  // namespace QfTest
