// The system-language values of the host, as the device reports them. The numbers are stored in
// preferences, so they never change.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

namespace Engine {

enum class SystemLanguage : int {
  Afrikaans = 0, Arabic = 1, Basque = 2, Belarusian = 3, Bulgarian = 4, Catalan = 5, Chinese = 6,
  Czech = 7, Danish = 8, Dutch = 9, English = 10, Estonian = 11, Faroese = 12, Finnish = 13,
  French = 14, German = 15, Greek = 16, Hebrew = 17, Hungarian = 18, Icelandic = 19,
  Indonesian = 20, Italian = 21, Japanese = 22, Korean = 23, Latvian = 24, Lithuanian = 25,
  Norwegian = 26, Polish = 27, Portuguese = 28, Romanian = 29, Russian = 30, SerboCroatian = 31,
  Slovak = 32, Slovenian = 33, Spanish = 34, Swedish = 35, Thai = 36, Turkish = 37,
  Ukrainian = 38, Vietnamese = 39, ChineseSimplified = 40, ChineseTraditional = 41, Unknown = 42,
  Hindi = 43,
};

// Every value with its English name, in the order of the numbers: the one list the names, the
// parser and the scene files' language fields read.
inline constexpr std::pair<const char*, SystemLanguage> kSystemLanguageNames[] = {
    {"Afrikaans", SystemLanguage::Afrikaans}, {"Arabic", SystemLanguage::Arabic},
    {"Basque", SystemLanguage::Basque}, {"Belarusian", SystemLanguage::Belarusian},
    {"Bulgarian", SystemLanguage::Bulgarian}, {"Catalan", SystemLanguage::Catalan},
    {"Chinese", SystemLanguage::Chinese}, {"Czech", SystemLanguage::Czech}, {"Danish", SystemLanguage::Danish},
    {"Dutch", SystemLanguage::Dutch}, {"English", SystemLanguage::English}, {"Estonian", SystemLanguage::Estonian},
    {"Faroese", SystemLanguage::Faroese}, {"Finnish", SystemLanguage::Finnish}, {"French", SystemLanguage::French},
    {"German", SystemLanguage::German}, {"Greek", SystemLanguage::Greek}, {"Hebrew", SystemLanguage::Hebrew},
    {"Hungarian", SystemLanguage::Hungarian}, {"Icelandic", SystemLanguage::Icelandic},
    {"Indonesian", SystemLanguage::Indonesian}, {"Italian", SystemLanguage::Italian},
    {"Japanese", SystemLanguage::Japanese}, {"Korean", SystemLanguage::Korean},
    {"Latvian", SystemLanguage::Latvian}, {"Lithuanian", SystemLanguage::Lithuanian},
    {"Norwegian", SystemLanguage::Norwegian}, {"Polish", SystemLanguage::Polish},
    {"Portuguese", SystemLanguage::Portuguese}, {"Romanian", SystemLanguage::Romanian},
    {"Russian", SystemLanguage::Russian}, {"SerboCroatian", SystemLanguage::SerboCroatian},
    {"Slovak", SystemLanguage::Slovak}, {"Slovenian", SystemLanguage::Slovenian},
    {"Spanish", SystemLanguage::Spanish}, {"Swedish", SystemLanguage::Swedish}, {"Thai", SystemLanguage::Thai},
    {"Turkish", SystemLanguage::Turkish}, {"Ukrainian", SystemLanguage::Ukrainian},
    {"Vietnamese", SystemLanguage::Vietnamese}, {"ChineseSimplified", SystemLanguage::ChineseSimplified},
    {"ChineseTraditional", SystemLanguage::ChineseTraditional}, {"Unknown", SystemLanguage::Unknown},
    {"Hindi", SystemLanguage::Hindi}};

std::string_view SystemLanguageName(SystemLanguage language);
// By English name ("Russian"), case-insensitive.
std::optional<SystemLanguage> ParseSystemLanguage(std::string_view name);
// From a POSIX locale such as "ru_RU.UTF-8" or "id"; Unknown when not recognised.
SystemLanguage SystemLanguageFromLocale(std::string_view locale);

}  // namespace Engine
