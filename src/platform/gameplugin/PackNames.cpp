/*
 * Works out the text to show for a pack or world. A pack name that looks like a translation key is
 * looked up in the pack's language file, which is read only in that case; a key that is not found
 * is shown as it stands. Both kinds of name finish the same way: formatting codes out, ends
 * trimmed, then invalid UTF-8 replaced.
 */
#include "platform/gameplugin/PackNames.h"

#include "platform/fs/AtomicFile.h"
#include "platform/gameplugin/PackManifest.h"
#include "platform/text/Utf8.h"

namespace Engine {
namespace {

std::string Trim(std::string s) {
  const char* space = " \t\r\n";
  auto start = s.find_first_not_of(space);
  if (start == std::string::npos) return {};
  return s.substr(start, s.find_last_not_of(space) - start + 1);
}

}  // namespace

std::string ReadSmallFile(const std::filesystem::path& file) {
  Fs::ReadResult read = Fs::ReadRegularFile(file.string(), 1 << 20);
  return read.status == Fs::ReadStatus::Ok ? std::move(read.bytes) : std::string();
}

bool IsTranslationKey(const std::string& name) {
  return !name.empty() && name.find('.') != std::string::npos && name.find_first_of(" \t") == std::string::npos;
}

std::string PackDisplayName(const std::filesystem::path& packFolder, const std::string& manifestName) {
  return PackDisplayNameWith(manifestName, IsTranslationKey(manifestName)
                                               ? ReadSmallFile(packFolder / "texts" / "en_US.lang")
                                               : std::string());
}

std::string PackDisplayNameWith(const std::string& manifestName, const std::string& lang) {
  std::string name = manifestName;
  if (IsTranslationKey(name)) {
    // Starts after a byte order mark, which would otherwise hide a key on the first line.
    std::size_t pos = lang.size() - Utf8::WithoutByteOrderMark(lang).size();
    while (pos < lang.size()) {
      std::size_t end = lang.find('\n', pos);
      if (end == std::string::npos) end = lang.size();
      std::string_view line(lang.data() + pos, end - pos);
      // The '=' must follow directly, so "pack.name" does not match "pack.name2=Lamp". The first
      // match wins.
      if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == '=') {
        std::string value(line.substr(name.size() + 1));
        value = value.substr(0, value.find('\t'));  // "\t#" starts a comment
        name = value;
        break;
      }
      pos = end + 1;
    }
  }
  // Codes go before trimming, so the space in "§a Red" is trimmed too. Trim also removes the '\r'
  // of Windows line ends.
  return Utf8::Sanitize(Trim(StripFormatCodes(name)));
}

std::string WorldDisplayName(std::string_view levelName) {
  levelName = Utf8::WithoutByteOrderMark(levelName);
  return Utf8::Sanitize(Trim(StripFormatCodes(levelName.substr(0, levelName.find('\n')))));
}

}  // namespace Engine
