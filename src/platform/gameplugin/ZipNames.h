// The encodings of zip entry names that are not marked as UTF-8. Tools on DOS and Windows store
// such names in the system's OEM code page, which the archive does not record; this chooses
// among the common ones the code page under which the pack's own JSON names its files, else the
// one the user's locale suggests. Conversion goes through iconv; no table of our own.
//
// Any thread; a NameDecoder is used by one thread at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Engine::ZipNames {

struct CodePage {
  const char* iconvName;
  const char* label;  // for the user: "CP866 (Cyrillic)"
};

// The OEM code pages tried, in the order that breaks ties when nothing else does.
std::span<const CodePage> CommonCodePages();

// The iconv name for what a user typed ("866", "cp866", "IBM866", "gbk", "Shift_JIS", "UTF-8"),
// or nothing when iconv cannot convert from it.
std::optional<std::string> ResolveEncoding(std::string_view name);

// Converts names from one encoding to UTF-8.
class NameDecoder {
 public:
  explicit NameDecoder(const std::string& iconvName);  // throws std::invalid_argument if unknown
  ~NameDecoder();
  NameDecoder(const NameDecoder&) = delete;
  NameDecoder& operator=(const NameDecoder&) = delete;
  // Nothing when the bytes are not valid in the encoding or decode to a control character.
  std::optional<std::string> operator()(std::string_view raw);

 private:
  void* cd_;
  bool utf8_;
};

// True for a name that holds a C0 or C1 control character or DEL (the name in UTF-8).
bool HasControlCharacter(std::string_view utf8);

// The code page a locale name ("ru_RU.UTF-8", "zh_TW") suggests; CP437 when it suggests none.
const CodePage& SuggestedByLocale(std::string_view locale);
// LC_ALL, else LC_CTYPE, else LANG.
std::string LocaleFromEnvironment();

// The strings of a JSON text (comments allowed) that hold non-ASCII characters, unescaped: the
// only ones that can tell code pages apart.
void CollectNonAsciiStrings(std::string_view json, std::unordered_set<std::string>& out);

struct Choice {
  enum class Why { References, Locale, Default };
  std::string iconvName;
  std::string label;
  Why why = Why::Default;
  std::size_t matched = 0;  // names found among the references
};

// The code page for `rawNames` (each with a byte of 0x80 or more): among those that decode every
// one, the one under which most of them are named by `references` (as a path, or a path's tail,
// with or without its extension), else the locale's, else the first in CommonCodePages.
Choice Choose(const std::vector<std::string_view>& rawNames, const std::unordered_set<std::string>& references,
              std::string_view locale);

}  // namespace Engine::ZipNames
