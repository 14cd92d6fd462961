// Lets scene files name a system language ("Russian") where a language field is authored, as
// well as give its number (30).
#pragma once

#include <utility>

#include "platform/host/SystemLanguage.h"
#include "platform/scene/TypeRegistry.h"

namespace Engine {

template <>
struct EnumNames<SystemLanguage> {
  using L = SystemLanguage;
  static constexpr std::pair<const char*, L> values[] = {
      {"Afrikaans", L::Afrikaans}, {"Arabic", L::Arabic}, {"Basque", L::Basque}, {"Belarusian", L::Belarusian},
      {"Bulgarian", L::Bulgarian}, {"Catalan", L::Catalan}, {"Chinese", L::Chinese}, {"Czech", L::Czech},
      {"Danish", L::Danish}, {"Dutch", L::Dutch}, {"English", L::English}, {"Estonian", L::Estonian},
      {"Faroese", L::Faroese}, {"Finnish", L::Finnish}, {"French", L::French}, {"German", L::German},
      {"Greek", L::Greek}, {"Hebrew", L::Hebrew}, {"Hungarian", L::Hungarian}, {"Icelandic", L::Icelandic},
      {"Indonesian", L::Indonesian}, {"Italian", L::Italian}, {"Japanese", L::Japanese}, {"Korean", L::Korean},
      {"Latvian", L::Latvian}, {"Lithuanian", L::Lithuanian}, {"Norwegian", L::Norwegian}, {"Polish", L::Polish},
      {"Portuguese", L::Portuguese}, {"Romanian", L::Romanian}, {"Russian", L::Russian},
      {"SerboCroatian", L::SerboCroatian}, {"Slovak", L::Slovak}, {"Slovenian", L::Slovenian},
      {"Spanish", L::Spanish}, {"Swedish", L::Swedish}, {"Thai", L::Thai}, {"Turkish", L::Turkish},
      {"Ukrainian", L::Ukrainian}, {"Vietnamese", L::Vietnamese}, {"ChineseSimplified", L::ChineseSimplified},
      {"ChineseTraditional", L::ChineseTraditional}, {"Unknown", L::Unknown}, {"Hindi", L::Hindi}};
};

}  // namespace Engine
