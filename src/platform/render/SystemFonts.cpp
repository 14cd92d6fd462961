#include "platform/render/SystemFonts.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <utility>

#include "platform/host/Log.h"

namespace Engine::SystemFonts {
namespace {

// Where the package's font dependency (fonts-dejavu-core) puts its files.
constexpr const char* kDependencyFonts = "/usr/share/fonts/truetype/dejavu";

bool Ready() {
  static const bool ready = [] {
    if (FcInit() != FcTrue) return false;
    // A font setup that lists no fonts at all (a bare FONTCONFIG_FILE, a missing fonts.conf) would
    // leave every label blank; the fonts the app is installed with are still on the disk.
    const FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetSystem);
    if (!fonts || fonts->nfont == 0) {
      if (FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(kDependencyFonts)) == FcTrue)
        Log::Warning(std::string("The font setup lists no fonts; drawing text with the fonts in ") + kDependencyFonts);
    }
    return true;
  }();
  return ready;
}

struct Match {
  std::string file;
  std::string family;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
};

// fontconfig's best match for the pattern, with the charset when given.
Match Best(const std::string& family, FontFace face, FcCharSet* chars) {
  Match m;
  if (!Ready()) return m;
  FcPattern* pattern = FcPatternCreate();
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, IsBold(face) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, IsItalic(face) ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
  FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  if (chars) FcPatternAddCharSet(pattern, FC_CHARSET, chars);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return m;
  FcChar8* file = nullptr;
  FcChar8* name = nullptr;
  FcCharSet* has = nullptr;
  bool covers = true;
  if (chars) covers = FcPatternGetCharSet(found, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetIsSubset(chars, has);
  if (covers && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
    m.file = reinterpret_cast<const char*>(file);
    if (FcPatternGetString(found, FC_FAMILY, 0, &name) == FcResultMatch) m.family = reinterpret_cast<const char*>(name);
    FcPatternGetInteger(found, FC_WEIGHT, 0, &m.weight);
    FcPatternGetInteger(found, FC_SLANT, 0, &m.slant);
  }
  FcPatternDestroy(found);
  return m;
}

}  // namespace

FontFamily Family(const std::string& name) {
  static std::map<std::string, FontFamily> known;  // per process: the machine's fonts
  if (auto it = known.find(name); it != known.end()) return it->second;
  FontFamily family;
  for (FontFace face : {FontFace::Regular, FontFace::Bold, FontFace::Italic, FontFace::BoldItalic}) {
    Match m = Best(name, face, nullptr);
    const bool sameFamily = !m.file.empty() && FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(m.family.c_str()),
                                                                  reinterpret_cast<const FcChar8*>(name.c_str())) == 0;
    // A face counts only when it really has the weight and slant; else the regular one is styled.
    const bool styleFits = (m.weight >= FC_WEIGHT_DEMIBOLD) == IsBold(face) && (m.slant != FC_SLANT_ROMAN) == IsItalic(face);
    std::string file = sameFamily && styleFits ? m.file : std::string();
    if (face == FontFace::Regular && file.empty()) {
      file = m.file;  // another family is better than no text
      if (file.empty()) Log::Error("No font found for \"" + name + "\": text cannot be drawn");
      else Log::Warning("Font \"" + name + "\" is not installed; drawing text with " + m.family);
    }
    switch (face) {
      case FontFace::Regular: family.regular = file; break;
      case FontFace::Bold: family.bold = file; break;
      case FontFace::Italic: family.italic = file; break;
      case FontFace::BoldItalic: family.boldItalic = file; break;
    }
  }
  known.emplace(name, family);
  return family;
}

std::string Covering(std::u32string_view codePoints, FontFace face) {
  static std::map<std::pair<std::u32string, int>, std::string> known;  // per process: the machine's fonts
  auto key = std::make_pair(std::u32string(codePoints), static_cast<int>(face));
  if (auto it = known.find(key); it != known.end()) return it->second;
  std::string file;
  if (Ready()) {
    FcCharSet* chars = FcCharSetCreate();
    for (char32_t c : codePoints) FcCharSetAddChar(chars, static_cast<FcChar32>(c));
    file = Best("", face, chars).file;
    if (file.empty() && face != FontFace::Regular) file = Best("", FontFace::Regular, chars).file;
    FcCharSetDestroy(chars);
  }
  if (known.size() > 4096) known.clear();
  known.emplace(std::move(key), file);
  return file;
}

}  // namespace Engine::SystemFonts
