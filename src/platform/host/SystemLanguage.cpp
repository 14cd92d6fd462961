#include "platform/host/SystemLanguage.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace Engine {
namespace {
constexpr std::array<std::string_view, 44> kNames = {
    "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "Czech", "Danish",
    "Dutch", "English", "Estonian", "Faroese", "Finnish", "French", "German", "Greek", "Hebrew",
    "Hungarian", "Icelandic", "Indonesian", "Italian", "Japanese", "Korean", "Latvian", "Lithuanian",
    "Norwegian", "Polish", "Portuguese", "Romanian", "Russian", "SerboCroatian", "Slovak", "Slovenian",
    "Spanish", "Swedish", "Thai", "Turkish", "Ukrainian", "Vietnamese", "ChineseSimplified",
    "ChineseTraditional", "Unknown", "Hindi"};

// ISO 639-1 codes of the languages above.
constexpr std::pair<std::string_view, SystemLanguage> kCodes[] = {
    {"af", SystemLanguage::Afrikaans}, {"ar", SystemLanguage::Arabic}, {"eu", SystemLanguage::Basque},
    {"be", SystemLanguage::Belarusian}, {"bg", SystemLanguage::Bulgarian}, {"ca", SystemLanguage::Catalan},
    {"zh", SystemLanguage::Chinese}, {"cs", SystemLanguage::Czech}, {"da", SystemLanguage::Danish},
    {"nl", SystemLanguage::Dutch}, {"en", SystemLanguage::English}, {"et", SystemLanguage::Estonian},
    {"fo", SystemLanguage::Faroese}, {"fi", SystemLanguage::Finnish}, {"fr", SystemLanguage::French},
    {"de", SystemLanguage::German}, {"el", SystemLanguage::Greek}, {"he", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian}, {"is", SystemLanguage::Icelandic}, {"id", SystemLanguage::Indonesian},
    {"in", SystemLanguage::Indonesian}, {"it", SystemLanguage::Italian}, {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean}, {"lv", SystemLanguage::Latvian}, {"lt", SystemLanguage::Lithuanian},
    {"nb", SystemLanguage::Norwegian}, {"nn", SystemLanguage::Norwegian}, {"no", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish}, {"pt", SystemLanguage::Portuguese}, {"ro", SystemLanguage::Romanian},
    {"ru", SystemLanguage::Russian}, {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
    {"hr", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak}, {"sl", SystemLanguage::Slovenian},
    {"es", SystemLanguage::Spanish}, {"sv", SystemLanguage::Swedish}, {"th", SystemLanguage::Thai},
    {"tr", SystemLanguage::Turkish}, {"uk", SystemLanguage::Ukrainian}, {"vi", SystemLanguage::Vietnamese},
    {"hi", SystemLanguage::Hindi}};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

std::string_view SystemLanguageName(SystemLanguage language) {
  auto i = static_cast<size_t>(language);
  return i < kNames.size() ? kNames[i] : "Unknown";
}

std::optional<SystemLanguage> ParseSystemLanguage(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (EqualsIgnoreCase(name, kNames[i])) return static_cast<SystemLanguage>(i);
  return std::nullopt;
}

SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
  if (locale.empty() || locale == "C" || locale == "POSIX") return SystemLanguage::Unknown;
  std::string_view code = locale.substr(0, locale.find_first_of("_.@-"));
  if (code == "zh") {
    if (locale.find("TW") != std::string_view::npos || locale.find("HK") != std::string_view::npos ||
        locale.find("Hant") != std::string_view::npos)
      return SystemLanguage::ChineseTraditional;
    return SystemLanguage::ChineseSimplified;
  }
  for (auto& [c, lang] : kCodes)
    if (EqualsIgnoreCase(code, c)) return lang;
  return SystemLanguage::Unknown;
}

}  // namespace Engine
