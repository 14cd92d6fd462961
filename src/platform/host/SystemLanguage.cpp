#include "platform/host/SystemLanguage.h"

#include "platform/text/Ascii.h"

#include <string>
#include <utility>

namespace Engine {
namespace {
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

}  // namespace

std::string_view SystemLanguageName(SystemLanguage language) {
  for (const auto& [name, value] : kSystemLanguageNames)
    if (value == language) return name;
  return "Unknown";
}

std::optional<SystemLanguage> ParseSystemLanguage(std::string_view name) {
  for (const auto& [known, value] : kSystemLanguageNames)
    if (Ascii::SameIgnoringCase(name, known)) return value;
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
    if (Ascii::SameIgnoringCase(code, c)) return lang;
  return SystemLanguage::Unknown;
}

}  // namespace Engine
