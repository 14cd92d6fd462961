/*
 * Turns raw entry names into UTF-8 and picks the encoding to read them in. Strings gathered from
 * JSON text serve as references: Choose decodes the names under each listed code page, drops a
 * page that fails on one of them, and scores the rest by how many decoded names the references
 * hold. The locale settles what the score leaves open. All of this shares one table of code pages,
 * whose entries Choose tells apart by their address.
 */
#include "platform/gameplugin/ZipNames.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "platform/text/Ascii.h"
#include "platform/text/Utf8.h"

namespace Engine::ZipNames {
namespace {

// The order matters: the first entry is the fallback throughout this code, and an earlier page
// wins a tie that the locale does not settle.
constexpr CodePage kCodePages[] = {
    {"CP437", "CP437 (DOS, English)"},      {"CP850", "CP850 (Western European)"},
    {"CP852", "CP852 (Central European)"},  {"CP857", "CP857 (Turkish)"},
    {"CP737", "CP737 (Greek)"},             {"CP866", "CP866 (Cyrillic)"},
    {"CP932", "CP932 (Japanese)"},          {"GBK", "CP936 (Simplified Chinese)"},
    {"CP949", "CP949 (Korean)"},            {"CP950", "CP950 (Traditional Chinese)"},
};

// Returns a reference into the table, never a copy, since Choose compares addresses. An unlisted
// name gives the first entry.
const CodePage& ByName(std::string_view iconvName) {
  for (const CodePage& c : kCodePages)
    if (iconvName == c.iconvName) return c;
  return kCodePages[0];
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The keys under which a JSON text may name a file: the path and each of its tails (a pack may
// sit below a wrapper folder), each with and without the extension.
template <class F>
bool AnyKey(std::string path, F&& found) {
  std::replace(path.begin(), path.end(), '\\', '/');
  for (std::size_t start = 0; start < path.size();) {
    std::string_view tail(path.data() + start, path.size() - start);
    if (found(tail)) return true;
    const std::size_t dot = tail.rfind('.');
    // The dot must lie in the last component, so "v1.2/readme" is not cut to "v1"; a tail like
    // ".png" gives no empty key.
    if (dot != std::string_view::npos && dot > 0 && tail.find('/', dot) == std::string_view::npos &&
        found(tail.substr(0, dot)))
      return true;
    const std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return false;
}

// Reads four hex digits at `at`, so "00e9" gives 0xE9. `ok` is only ever cleared, so one bad
// escape marks the caller's whole string.
void AppendHex4(std::string_view s, std::size_t at, unsigned& v, bool& ok) {
  v = 0;
  if (at + 4 > s.size()) { ok = false; return; }
  for (std::size_t k = 0; k < 4; ++k) {
    const char c = s[at + k];
    v <<= 4;
    if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
    else { ok = false; return; }
  }
}

}  // namespace

std::span<const CodePage> CommonCodePages() { return kCodePages; }

std::optional<std::string> ResolveEncoding(std::string_view name) {
  std::vector<std::string> tries{std::string(name)};
  // Inserted in front, so "866" is tried as "CP866" before the bare number.
  if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    tries.insert(tries.begin(), "CP" + std::string(name));
  if (Ascii::SameIgnoringCase(name, "936") || Ascii::SameIgnoringCase(name, "CP936")) tries.insert(tries.begin(), "GBK");
  for (const std::string& t : tries) {
    // Skipped because common iconv implementations take an empty name for the locale's own
    // encoding.
    if (t.empty()) continue;
    iconv_t cd = ::iconv_open("UTF-8", t.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) continue;
    ::iconv_close(cd);
    // Gives listed pages the table's spelling, so "cp866" comes back as "CP866".
    for (const CodePage& c : kCodePages)
      if (Ascii::SameIgnoringCase(t, c.iconvName)) return std::string(c.iconvName);
    return t;
  }
  return std::nullopt;
}

NameDecoder::NameDecoder(const std::string& iconvName)
    : cd_(nullptr), utf8_(Ascii::SameIgnoringCase(iconvName, "UTF-8") || Ascii::SameIgnoringCase(iconvName, "UTF8")) {
  // cd_ stays null for UTF-8, which the destructor relies on.
  if (utf8_) return;
  iconv_t cd = ::iconv_open("UTF-8", iconvName.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::invalid_argument("unknown encoding " + iconvName);
  cd_ = cd;
}

NameDecoder::~NameDecoder() {
  if (cd_) ::iconv_close(static_cast<iconv_t>(cd_));
}

std::optional<std::string> NameDecoder::operator()(std::string_view raw) {
  std::string out;
  if (utf8_ || IsAscii(raw)) {
    if (!Utf8::IsValid(raw)) return std::nullopt;
    out.assign(raw);
  } else {
    auto cd = static_cast<iconv_t>(cd_);
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.resize(raw.size() * 4 + 16);
    char* in = const_cast<char*>(raw.data());
    std::size_t inLeft = raw.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    // Every listed code page takes at most 4 UTF-8 bytes a byte, so the output never runs out.
    if (::iconv(cd, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    // Flushes what a stateful encoding still holds back; without this the end of a name could be
    // lost.
    if (::iconv(cd, nullptr, nullptr, &to, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    if (!Utf8::IsValid(out)) return std::nullopt;
  }
  if (HasControlCharacter(out)) return std::nullopt;
  return out;
}

bool HasControlCharacter(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x20 || b == 0x7F) return true;
    // U+0080..U+009F are C2 80..C2 9F.
    if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(s[i + 1]) <= 0x9F)
      return true;
  }
  return false;
}

const CodePage& SuggestedByLocale(std::string_view locale) {
  // Cuts off the encoding and modifier: "zh_TW.UTF-8" becomes "zh_tw", then language "zh" and
  // region "tw", which selects CP950.
  std::string l(locale.substr(0, locale.find_first_of(".@")));
  for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string lang = l.substr(0, l.find('_'));
  const std::string region = l.find('_') == std::string::npos ? "" : l.substr(l.find('_') + 1);
  auto is = [&](std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return lang == n; });
  };
  if (is({"ru", "uk", "be", "bg", "kk", "mk", "sr", "ky", "tg", "mn"})) return ByName("CP866");
  if (lang == "zh") return region == "tw" || region == "hk" || region == "mo" ? ByName("CP950") : ByName("GBK");
  if (lang == "ja") return ByName("CP932");
  if (lang == "ko") return ByName("CP949");
  if (lang == "el") return ByName("CP737");
  if (lang == "tr" || lang == "az") return ByName("CP857");
  if (is({"pl", "cs", "sk", "hu", "hr", "sl", "ro", "bs", "sq"})) return ByName("CP852");
  if (is({"de", "fr", "es", "it", "pt", "nl", "sv", "da", "nb", "nn", "no", "fi", "is", "ca", "eu", "gl", "ga"}))
    return ByName("CP850");
  return kCodePages[0];
}

std::string LocaleFromEnvironment() {
  // A variable set to nothing counts as unset, so the next one is asked.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (const char* v = std::getenv(name); v && *v) return v;
  return {};
}

// Scans for quotes without parsing the JSON, so keys and values are both collected. Comments are
// skipped first, or a quote inside one would open a string; a "//" inside a string is passed over
// with that string.
void CollectNonAsciiStrings(std::string_view s, std::unordered_set<std::string>& out) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      i = s.find('\n', i);
      if (i == std::string_view::npos) return;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      i = s.find("*/", i + 2);
      if (i == std::string_view::npos) return;
      ++i;
      continue;
    }
    if (c != '"') continue;
    std::string value;
    bool ok = true;
    std::size_t j = i + 1;
    for (; j < s.size() && s[j] != '"'; ++j) {
      if (s[j] != '\\') {
        value += s[j];
        continue;
      }
      if (++j >= s.size()) break;
      switch (s[j]) {
        case 'n': value += '\n'; break;
        case 't': value += '\t'; break;
        case 'u': {
          unsigned v = 0;
          AppendHex4(s, j + 1, v, ok);
          // Leaves only the switch: the scan goes on to the closing quote, so the next string
          // starts in the right place, and this one is dropped.
          if (!ok) break;
          j += 4;
          // Joins a surrogate pair: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. j ends
          // on the last hex digit, and the loop steps past it.
          if (v >= 0xD800 && v < 0xDC00 && j + 6 < s.size() && s[j + 1] == '\\' && s[j + 2] == 'u') {
            unsigned low = 0;
            AppendHex4(s, j + 3, low, ok);
            if (ok && low >= 0xDC00 && low < 0xE000) {
              v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
              j += 6;
            }
          }
          Utf8::Append(value, v);
          break;
        }
        default: value += s[j];  // \" \\ \/ and the rest stand for themselves here
      }
    }
    i = j;
    if (ok && !IsAscii(value)) out.insert(std::move(value));
  }
}

Choice Choose(const std::vector<std::string_view>& rawNames, const std::unordered_set<std::string>& references,
              std::string_view locale) {
  const CodePage& suggested = SuggestedByLocale(locale);
  struct Candidate {
    const CodePage* page;
    std::size_t matched;
  };
  std::vector<Candidate> fit;
  for (const CodePage& page : kCodePages) {
    NameDecoder decode(page.iconvName);
    std::size_t matched = 0;
    bool all = true;
    for (std::string_view raw : rawNames) {
      std::optional<std::string> name = decode(raw);
      // One undecodable name rules the page out, however many others matched.
      if (!name) {
        all = false;
        break;
      }
      if (!references.empty() &&
          AnyKey(*name, [&](std::string_view key) { return references.count(std::string(key)) > 0; }))
        ++matched;
    }
    if (all) fit.push_back({&page, matched});
  }
  if (fit.empty()) return {kCodePages[0].iconvName, kCodePages[0].label, Choice::Why::Default, 0};
  const Candidate* best = &fit[0];
  // More matches win; on a tie the locale's page replaces the best so far. With CP437 and CP866
  // both at 3 and a Russian locale, CP866 is taken.
  for (const Candidate& c : fit)
    if (c.matched > best->matched || (c.matched == best->matched && c.page == &suggested && best->page != &suggested))
      best = &c;
  if (best->matched > 0) return {best->page->iconvName, best->page->label, Choice::Why::References, best->matched};
  // Reached only when no name matched. A suggestion of the first page is reported as Default, as
  // it is also what a locale without a suggestion gives.
  for (const Candidate& c : fit)
    if (c.page == &suggested && &suggested != &kCodePages[0])
      return {c.page->iconvName, c.page->label, Choice::Why::Locale, 0};
  return {fit[0].page->iconvName, fit[0].page->label, Choice::Why::Default, 0};
}

}  // namespace Engine::ZipNames
