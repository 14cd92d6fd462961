// A static facade over the shared preference store, for app code that reads and writes a few
// preferences: Engine::Prefs::GetInt("sound", 1). Main thread only; see PreferenceStore.h.
#pragma once

#include "platform/prefs/PreferenceStore.h"

namespace Engine {

class Prefs {
 public:
  static void SetString(const std::string& key, std::string value) {
    PreferenceStore::Shared()->SetString(key, std::move(value));
  }
  static std::string GetString(const std::string& key, const std::string& defaultValue = "") {
    return PreferenceStore::Shared()->GetString(key, defaultValue);
  }
  static void SetInt(const std::string& key, std::int32_t value) { PreferenceStore::Shared()->SetInt(key, value); }
  static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) {
    return PreferenceStore::Shared()->GetInt(key, defaultValue);
  }
  static bool HasKey(const std::string& key) { return PreferenceStore::Shared()->HasKey(key); }
  static void DeleteKey(const std::string& key) { PreferenceStore::Shared()->DeleteKey(key); }
  static void DeleteAll() { PreferenceStore::Shared()->DeleteAll(); }
  static bool Save() { return PreferenceStore::Shared()->Save(); }
};

}  // namespace Engine
