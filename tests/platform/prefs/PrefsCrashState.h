// The sequence of states the crash writer goes through: after step i (from 1), key "k<j>" holds
// the last step number i' <= i with i' % 10 == j, and "blob" holds Blob(i). Shared by the writer
// and the test that checks what survived a kill.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <fmt/format.h>

namespace CrashState {

inline std::string Blob(std::int32_t step) {
  std::string blob;
  while (blob.size() < 48 * 1024) blob += fmt::format("<{}>", step);
  return blob;
}

inline std::map<std::string, std::int32_t> Keys(std::int32_t step) {
  std::map<std::string, std::int32_t> keys;
  for (std::int32_t i = step; i >= 1 && i > step - 10; --i) keys[fmt::format("k{}", i % 10)] = i;
  return keys;
}

}  // namespace CrashState
