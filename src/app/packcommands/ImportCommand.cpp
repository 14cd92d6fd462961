#include "app/packcommands/ImportCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>

#include <fmt/format.h>

#include "app/CommandLine.h"
#include "app/packcommands/PackCommandSupport.h"
#include "platform/gameplugin/DesktopNotice.h"
#include "platform/gameplugin/PackImporter.h"
#include "platform/text/TerminalText.h"

using namespace Engine;

namespace {

namespace fs = std::filesystem;

// Smaller files import in well under a second; a line for them would only flicker.
constexpr std::uint64_t kProgressFromBytes = 4u << 20;

// "\rImporting NAME: 12.3 MB written", redrawn at most ten times a second, or written as plain
// lines once a second where the terminal cannot redraw; the importer may call from its worker
// threads.
class ProgressLine {
 public:
  ProgressLine(std::ostream& err, std::string name, bool plain) : err_(err), name_(std::move(name)), plain_(plain) {}
  ~ProgressLine() { Clear(); }
  void Update(const ImportProgress& p) {
    std::lock_guard lock(mutex_);
    auto now = std::chrono::steady_clock::now();
    if (shown_ && now - last_ < std::chrono::milliseconds(plain_ ? 1000 : 100)) return;
    last_ = now;
    shown_ = true;
    std::string line = fmt::format("{}Importing {}: {:.1f} MB", plain_ ? "" : "\r\x1b[K", name_,
                                   static_cast<double>(p.bytesDone) / 1e6);
    if (p.bytesTotal >= p.bytesDone && p.bytesTotal > 0)
      line += fmt::format(" of {:.1f} MB ({}%)", static_cast<double>(p.bytesTotal) / 1e6, p.bytesDone * 100 / p.bytesTotal);
    err_ << line << (plain_ ? "\n" : "") << std::flush;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    if (shown_ && !plain_) err_ << "\r\x1b[K" << std::flush;
    shown_ = false;
  }

 private:
  std::ostream& err_;
  std::string name_;
  const bool plain_;
  std::mutex mutex_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_;
};

std::uint64_t SizeOf(const std::string& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
}

std::string WouldDo(const ImportedItem& item, const fs::path& gameDir) {
  std::string where = item.path.lexically_relative(gameDir).string();
  std::string name = "\"" + item.name + "\"";
  if (item.kind == PackKind::World) return "would install the world " + name + " in " + std::string(KindFolder(item.kind));
  if (!item.broughtBy.empty()) return fmt::format("{} {} comes with \"{}\"", name, item.version, item.broughtBy);
  if (!item.keptVersion.empty())
    return fmt::format("would keep {} {} in place of {}", name, item.keptVersion, item.version);
  if (item.alreadyInstalled) return name + " " + item.version + " is installed already";
  if (!item.replacedVersion.empty())
    return fmt::format("would update {} from {} to {} ({}) in {}", name, item.replacedVersion, item.version,
                       KindWords(item.kind), where);
  return fmt::format("would install {} {} ({}) in {}", name, item.version, KindWords(item.kind), where);
}

}  // namespace

int RunImportCommand(const std::vector<std::string>& files, const GamePluginSettings& settings, std::ostream& out,
                     std::ostream& err, const ImportCommandOptions& options) {
  if (files.empty()) {
    err << "usage: quillfen " << (options.dryRun ? "check" : "import")
        << " FILE...  (.mcpack, .mcaddon, .mcworld or .mctemplate files, or pack folders)\n";
    return kExitUsage;
  }
  if (!GameFolderReady(settings.gameDir, options.gameDirDefaulted, err, options.notify)) return kExitFailed;

  // One set: a pack's dependency may come from any of the files, and they go in together.
  std::vector<fs::path> paths(files.begin(), files.end());
  std::vector<bool> large;
  for (const std::string& file : files) large.push_back(options.progress && SizeOf(file) >= kProgressFromBytes);
  std::unique_ptr<ProgressLine> progress;
  std::size_t shownFile = files.size();
  ImportOptions importOptions;
  importOptions.dryRun = options.dryRun;
  importOptions.nameEncoding = options.nameEncoding;
  if (options.progress)
    importOptions.progress = [&](const ImportProgress& p) {
      if (p.file >= files.size() || !large[p.file]) return;
      if (p.file != shownFile) {
        progress.reset();
        progress = std::make_unique<ProgressLine>(err, EscapeForTerminal(fs::path(files[p.file]).filename().string()),
                                                  options.plainProgress);
        shownFile = p.file;
      }
      progress->Update(p);
    };
  importOptions.waiting = WaitingNotice(err, files.size() == 1 ? EscapeForTerminal(files[0]) : "quillfen",
                                        settings.gameDir);
  std::vector<ImportResult> results = ImportSet(paths, settings, importOptions);
  progress.reset();

  int status = kExitOk;
  std::vector<std::string> notice;
  int failures = 0;
  const fs::path& gameDir = settings.gameDir;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    const ImportResult& result = results[i];
    const std::string shown = EscapeForTerminal(file);
    for (const std::string& warning : result.warnings) {
      err << shown << ": warning: " << EscapeForTerminal(warning) << '\n';
      notice.push_back(fs::path(file).filename().string() + ": " + warning);
    }

    std::string line;
    if (result.ok || result.alreadyInstalled) {
      if (options.dryRun) {
        std::string what;
        for (const ImportedItem& item : result.items) what += (what.empty() ? "" : "; ") + WouldDo(item, gameDir);
        if (what.empty()) what = result.message;
        line = (result.alreadyInstalled ? "already installed, nothing would change: " : "can be imported: ") + what;
      } else {
        line = result.alreadyInstalled ? "already installed, nothing changed: " + result.message : result.message;
      }
      out << shown << ": " << EscapeForTerminal(line) << '\n';
    } else {
      line = (options.dryRun ? "would not be imported: " : "not imported: ") + result.message;
      err << shown << ": " << EscapeForTerminal(line) << '\n';
      status = kExitFailed;
      ++failures;
    }
    notice.push_back(fs::path(file).filename().string() + ": " + line);
  }
  out.flush();
  err.flush();
  if (options.notify) {
    std::string title = failures == 0 ? "Quillfen: imported" : failures == static_cast<int>(files.size())
                                                                  ? "Quillfen: not imported"
                                                                  : "Quillfen: some files were not imported";
    ShowDesktopNotice(title, notice, failures > 0);
  }
  return status;
}

