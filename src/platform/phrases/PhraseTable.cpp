#include "platform/phrases/PhraseTable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/host/Application.h"
#include "platform/host/Guard.h"
#include "platform/host/Log.h"
#include "platform/host/PerHost.h"
#include "platform/phrases/CsvReader.h"
#include "platform/phrases/LocalizedPhraseComponent.h"
#include "platform/prefs/PreferenceStore.h"

namespace Engine {
namespace {

std::string At(std::string_view source, CsvPosition at, std::string_view message) {
  return std::string(source) + ": " + CsvError{at, std::string(message)}.ToString();
}

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

namespace {
// Late: texts may still read phrases while the host's other state goes.
PerHost<PhraseTable, Host::Teardown::Late> tableOfHost;
}  // namespace

PhraseTable& PhraseTable::Shared() { return *tableOfHost; }

bool PhraseTable::LoadShared(const std::string& path) {
  std::string error;
  if (Shared().LoadFile(path, &error)) return true;
  Log::Error("Phrase table not loaded: " + error);
  return false;
}

bool PhraseTable::LoadFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  return LoadText(content.str(), path, error);
}

bool PhraseTable::LoadText(std::string_view text, std::string_view source, std::string* error) {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  CsvDocument doc = CsvReader::Parse(text);
  if (doc.error) return fail(std::string(source) + ": " + doc.error->ToString());

  std::vector<const CsvRecord*> rows;
  for (const auto& r : doc.records)
    if (!r.IsBlank()) rows.push_back(&r);
  if (rows.empty() || rows[0]->fields[0] != "key") {
    CsvPosition at = rows.empty() ? CsvPosition{} : rows[0]->starts[0];
    std::string found = rows.empty() ? "an empty file" : Quote(rows[0]->fields[0]);
    return fail(At(source, at, "the header must start with \"key\" followed by the language names; found " + found));
  }
  const CsvRecord& header = *rows[0];
  if (header.fields.size() < 2) return fail(At(source, header.end, "the header names no language"));
  std::vector<std::string> languages;
  for (size_t c = 1; c < header.fields.size(); ++c) {
    const std::string& name = header.fields[c];
    if (name.empty()) return fail(At(source, header.starts[c], "an empty language name"));
    if (std::find(languages.begin(), languages.end(), name) != languages.end())
      return fail(At(source, header.starts[c], "the language " + Quote(name) + " appears twice"));
    languages.push_back(name);
  }

  std::map<std::string, std::vector<std::string>, std::less<>> phrases;
  std::map<std::string, int, std::less<>> definedOn;
  const size_t width = header.fields.size();
  for (size_t r = 1; r < rows.size(); ++r) {
    const CsvRecord& row = *rows[r];
    if (row.fields.size() != width) {
      CsvPosition at = row.fields.size() > width ? row.starts[width] : row.end;
      return fail(At(source, at,
                     "expected " + std::to_string(width) + " fields, as in the header, but found " +
                         std::to_string(row.fields.size())));
    }
    const std::string& key = row.fields[0];
    if (key.empty()) return fail(At(source, row.starts[0], "an empty phrase name"));
    if (auto it = definedOn.find(key); it != definedOn.end())
      return fail(At(source, row.starts[0],
                     "the phrase " + Quote(key) + " is already defined on line " + std::to_string(it->second)));
    definedOn.emplace(key, row.starts[0].line);
    phrases.emplace(key, std::vector<std::string>(row.fields.begin() + 1, row.fields.end()));
  }

  languages_ = std::move(languages);
  phrases_ = std::move(phrases);
  loaded_ = true;
  if (current_.empty() || !HasLanguage(current_)) current_ = StartingLanguage();
  RefreshAll();
  return true;
}

int PhraseTable::LanguageIndex(std::string_view name) const {
  for (size_t i = 0; i < languages_.size(); ++i)
    if (languages_[i] == name) return static_cast<int>(i);
  return -1;
}

std::string PhraseTable::StartingLanguage() const {
  if (settings_.rememberLanguage && !settings_.preferenceKey.empty()) {
    PreferenceStore* prefs = PreferenceStore::Shared();
    if (prefs->HasKey(settings_.preferenceKey)) {
      std::string stored = prefs->GetString(settings_.preferenceKey);
      if (HasLanguage(stored)) return stored;
    }
  }
  if (settings_.startInDeviceLanguage) {
    std::string device(SystemLanguageName(Application::systemLanguage()));
    if (HasLanguage(device)) return device;
  }
  if (HasLanguage(settings_.startLanguage)) return settings_.startLanguage;
  return languages_.empty() ? std::string() : languages_.front();
}

bool PhraseTable::SetCurrentLanguage(const std::string& name) {
  if (name == current_) return true;
  if (!HasLanguage(name)) {
    Log::Warning("The phrase table has no language " + Quote(name) + "; the language stays " +
                 (current_.empty() ? std::string("unset") : Quote(current_)));
    return false;
  }
  current_ = name;
  if (settings_.rememberLanguage && !settings_.preferenceKey.empty())
    PreferenceStore::Shared()->SetString(settings_.preferenceKey, current_);
  RefreshAll();
  return true;
}

std::optional<PhraseTranslation> PhraseTable::GetTranslation(std::string_view phraseName) const {
  auto it = phrases_.find(phraseName);
  if (it == phrases_.end()) return std::nullopt;
  for (std::string_view language : {std::string_view(current_), kFallbackLanguage}) {
    int i = LanguageIndex(language);
    if (i >= 0 && !it->second[static_cast<size_t>(i)].empty())
      return PhraseTranslation{it->first, languages_[static_cast<size_t>(i)], it->second[static_cast<size_t>(i)]};
  }
  return std::nullopt;
}

std::vector<std::string> PhraseTable::PhraseNames() const {
  std::vector<std::string> names;
  names.reserve(phrases_.size());
  for (const auto& [name, cells] : phrases_) names.push_back(name);
  return names;
}

std::string PhraseTable::GetText(std::string_view phraseName, std::string_view fallback) const {
  auto t = GetTranslation(phraseName);
  return t ? t->text : std::string(fallback);
}

void PhraseTable::RefreshAll() {
  auto snapshot = components_;
  for (const auto& ref : snapshot) {
    LocalizedPhraseComponent* c = ref.Get();
    // A refresh may disable or destroy other components; only those still enlisted are refreshed.
    if (!c || std::find(components_.begin(), components_.end(), ref) == components_.end()) continue;
    Guard("phrase refresh", [c] { c->RefreshNow(); }, c);
  }
  std::erase_if(components_, [](const auto& ref) { return !ref; });
}

void PhraseTable::Enlist(LocalizedPhraseComponent* component) {
  Ref<LocalizedPhraseComponent> ref(component);
  if (std::find(components_.begin(), components_.end(), ref) == components_.end()) components_.push_back(ref);
}

void PhraseTable::Dismiss(LocalizedPhraseComponent* component) {
  std::erase_if(components_, [component](const auto& ref) { return !ref || ref.Get() == component; });
}

}  // namespace Engine
