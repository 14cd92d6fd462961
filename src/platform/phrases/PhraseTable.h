// The phrase table: each phrase name maps to one translation per language, read from a CSV file
// (assets/phrases.csv), with a current language name and the localized components that follow it.
//
// File: UTF-8 CSV (CsvReader.h). The header is "key" followed by one column per language name
// ("key,English,Russian,Indonesian"); each later line is a phrase name and its translations. An
// empty cell means "not translated": lookups then fall back to English. Blank lines are skipped.
// Any fault (CSV syntax, a missing or wrong header, a repeated or empty language name, a wrong
// number of fields, an empty or repeated phrase name) fails the whole load with an error that
// names the file, line and column; the table keeps what it had before.
//
// Current language: a language name of the table, or none. Setting the name it already has is
// ignored; setting a name the table has no column for is refused with a warning. Each change,
// and each successful load, refreshes every enabled localized component (LocalizedPhraseComponent).
//
// Starting language and persistence (Settings, defaults shown):
//   rememberLanguage = true: a language the user sets is stored in the preference store under
//     preferenceKey ("phrases.currentLanguage", a string) and restored at the next start;
//   otherwise the table starts in the device language when it has a column for it,
//   else in startLanguage ("English"), else in its first language.
// The starting choice itself is not stored, so until the user picks a language the app follows
// the device. Loading again keeps the current language while the new table still has it.
//
// The app uses one table, Shared(), loaded once at start with LoadShared; it belongs to the host,
// so a fresh host starts with an empty table. Main thread only.
//
//   Engine::PhraseTable::LoadShared(Engine::Application::assetsPath() + "/phrases.csv");
//   auto& table = Engine::PhraseTable::Shared();
//   table.SetCurrentLanguage("Russian");
//   if (auto t = table.GetTranslation("save_succ")) label->SetText(t->text);
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/Object.h"

namespace Engine {

class LocalizedPhraseComponent;

// One translation found by a lookup.
struct PhraseTranslation {
  std::string phraseName;
  std::string language;  // the language it is written in (the fallback's, when it came from there)
  std::string text;
};

class PhraseTable {
 public:
  static constexpr std::string_view kFallbackLanguage = "English";

  struct Settings {
    bool rememberLanguage = true;
    std::string preferenceKey = "phrases.currentLanguage";
    bool startInDeviceLanguage = true;
    std::string startLanguage = "English";
  };

  PhraseTable() = default;
  explicit PhraseTable(Settings settings) : settings_(std::move(settings)) {}
  PhraseTable(const PhraseTable&) = delete;
  PhraseTable& operator=(const PhraseTable&) = delete;

  // The table that the app's components use: the current host's (a table of the process stands
  // in while no host runs, for tools that read phrases without one).
  static PhraseTable& Shared();
  // Loads `path` into Shared(); on failure logs the error and returns false.
  static bool LoadShared(const std::string& path);

  // Replace the phrases from a file or from text; `source` names the text in messages. On
  // failure the table is unchanged and `error` (when given) receives the message.
  bool LoadFile(const std::string& path, std::string* error = nullptr);
  bool LoadText(std::string_view text, std::string_view source, std::string* error = nullptr);

  bool IsLoaded() const { return loaded_; }
  const std::vector<std::string>& Languages() const { return languages_; }
  bool HasLanguage(std::string_view name) const { return LanguageIndex(name) >= 0; }
  size_t PhraseCount() const { return phrases_.size(); }
  bool HasPhrase(std::string_view name) const { return phrases_.find(name) != phrases_.end(); }
  // Every phrase name, sorted.
  std::vector<std::string> PhraseNames() const;

  // Empty when none is set.
  const std::string& CurrentLanguage() const { return current_; }
  // Returns false when `name` is not a language of the table (nothing changes then).
  bool SetCurrentLanguage(const std::string& name);

  // The phrase in the current language, else in English; none when neither has a text.
  std::optional<PhraseTranslation> GetTranslation(std::string_view phraseName) const;
  // The text of GetTranslation, or `fallback`.
  std::string GetText(std::string_view phraseName, std::string_view fallback = {}) const;

  const Settings& settings() const { return settings_; }
  void SetSettings(Settings settings) { settings_ = std::move(settings); }

  // Refreshes every enabled localized component now, in the order they were enabled.
  void RefreshAll();

 private:
  friend class LocalizedPhraseComponent;

  int LanguageIndex(std::string_view name) const;
  std::string StartingLanguage() const;
  void Enlist(LocalizedPhraseComponent* component);
  void Dismiss(LocalizedPhraseComponent* component);

  Settings settings_;
  bool loaded_ = false;
  std::vector<std::string> languages_;
  // Per phrase, one cell per language; an empty cell is untranslated.
  std::map<std::string, std::vector<std::string>, std::less<>> phrases_;
  std::string current_;
  std::vector<Ref<LocalizedPhraseComponent>> components_;
};

}  // namespace Engine
