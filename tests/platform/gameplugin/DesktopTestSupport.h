// Fake desktop programs and environment changes for the plugin and opener tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace QfTest {

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Writes an executable shell script (built-ins only, so it runs with any PATH) at `program` that records its arguments, one a line, in
// `program` + ".args".
void WriteRecordingProgram(const std::filesystem::path& program);
// The arguments the recording program got, or nothing when it did not run.
std::optional<std::vector<std::string>> RecordedArguments(const std::filesystem::path& program);

}  // namespace QfTest
