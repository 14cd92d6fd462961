#include "platform/gameplugin/DesktopGamePlugin.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <system_error>

#include "platform/gameplugin/ChildProcesses.h"
#include "platform/gameplugin/GameFolderCommit.h"
#include "platform/gameplugin/PackImporter.h"
#include "platform/host/Log.h"
#include "platform/host/OutsideWork.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(sep, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// A name that can only mean a file name in a folder we search, never a path or an option.
bool UsableName(const std::string& name) {
  if (name.empty() || name[0] == '-' || name[0] == '.' || name.size() > 255) return false;
  for (unsigned char c : name)
    if (c == '/' || c < 0x20 || c == 0x7F) return false;
  return true;
}

std::vector<fs::path> ApplicationFolders() {
  std::vector<fs::path> folders;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && *dataHome == '/') {
    folders.push_back(fs::path(dataHome) / "applications");
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folders.push_back(fs::path(home) / ".local" / "share" / "applications");
  }
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
  for (const std::string& d : Split(dirs, ':'))
    if (d[0] == '/') folders.push_back(fs::path(d) / "applications");
  return folders;
}

// The key=value pairs of the [Desktop Entry] group of a desktop file.
std::vector<std::pair<std::string, std::string>> EntryKeys(const fs::path& file) {
  std::vector<std::pair<std::string, std::string>> keys;
  std::ifstream in(file);
  std::string line;
  bool inGroup = false;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inGroup = line.rfind("[Desktop Entry]", 0) == 0;
      continue;
    }
    auto eq = line.find('=');
    if (!inGroup || eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    value.erase(0, value.find_first_not_of(' '));
    keys.emplace_back(key, value);
  }
  return keys;
}

std::optional<std::string> Key(const std::vector<std::pair<std::string, std::string>>& keys,
                               const std::string& name) {
  for (const auto& [k, v] : keys)
    if (k == name) return v;
  return std::nullopt;
}

std::optional<fs::path> FindDesktopEntry(const std::string& name) {
  for (const fs::path& folder : ApplicationFolders()) {
    fs::path file = folder / (name + ".desktop");
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) continue;
    // The first entry found decides, also when it hides one further down (that is how a user
    // removes a system-wide entry).
    if (Key(EntryKeys(file), "Hidden") == "true") return std::nullopt;
    return file;
  }
  return std::nullopt;
}

// The Exec value of a desktop entry split into arguments; field codes are dropped since no
// files or URLs are passed. Nothing here is given to a shell.
std::optional<std::vector<std::string>> ExecArguments(const std::string& exec) {
  std::vector<std::string> args;
  std::string current;
  bool inArg = false, quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    char c = exec[i];
    if (quoted) {
      if (c == '\\' && i + 1 < exec.size()) current += exec[++i];
      else if (c == '"') quoted = false;
      else current += c;
    } else if (c == ' ' || c == '\t') {
      if (inArg) args.push_back(std::move(current));
      current.clear();
      inArg = false;
    } else {
      if (c == '"') quoted = true;
      else current += c;
      inArg = true;
    }
  }
  if (quoted) return std::nullopt;
  if (inArg) args.push_back(std::move(current));
  std::vector<std::string> out;
  for (const std::string& a : args) {
    if (a.size() == 2 && a[0] == '%' && a[1] != '%') continue;
    std::string cleaned;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != '%') { cleaned += a[i]; continue; }
      if (i + 1 < a.size() && a[i + 1] == '%') cleaned += '%';
      ++i;
    }
    out.push_back(std::move(cleaned));
  }
  if (out.empty() || out[0].empty()) return std::nullopt;
  return out;
}

}  // namespace

DesktopGamePlugin::DesktopGamePlugin(GamePluginSettings settings) : settings_(std::move(settings)) {}

DesktopGamePlugin::~DesktopGamePlugin() {
  for (Worker& w : workers_) w.thread.join();
}

void DesktopGamePlugin::Init() {
  const bool found = IsMcpeInstalled();
  Log::Info("Game plugin: game folder " + settings_.gameDir.string() + (found ? "" : " (not found)"));
  // A change that a killed import or command left is completed or undone before anything else.
  if (found) SettleGameFolderIfFree(settings_.gameDir);
}

void DesktopGamePlugin::SetCallbacks(std::shared_ptr<Callback> callback) {
  std::lock_guard lock(mutex_);
  callback_ = std::move(callback);
}

std::shared_ptr<DesktopGamePlugin::Callback> DesktopGamePlugin::CurrentCallback() {
  std::lock_guard lock(mutex_);
  return callback_;
}

void DesktopGamePlugin::JoinFinished() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->finished->load()) {
      it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

void DesktopGamePlugin::ApplyMod(const std::string& path, const std::string& saveName,
                                 const std::string& /*providerAuthority*/) {
  JoinFinished();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  OutsideWork::Token token;
  std::thread thread;
  try {
    thread = std::thread([this, path, saveName, settings = settings_, finished, token = std::move(token)]() mutable {
      Import(path, saveName, settings);
      token.Release();
      finished->store(true);
    });
  } catch (const std::system_error& e) {
    // The one answer the caller waits for still comes, if not from a worker.
    Log::Error(std::string("Game plugin: could not start the import: ") + e.what());
    if (auto callback = CurrentCallback()) callback->OnError("The import could not be started");
    return;
  }
  workers_.push_back({std::move(thread), std::move(finished)});
}

void DesktopGamePlugin::SetGameDir(const std::filesystem::path& gameDir) { settings_.gameDir = gameDir; }

void DesktopGamePlugin::Import(const std::string& path, const std::string& saveName, const GamePluginSettings& settings) {
  ImportResult result = ImportFile(path, saveName, settings);
  for (const std::string& warning : result.warnings) Log::Warning("Importing " + path + ": " + warning);
  // The same packs at the same or newer versions are in place already: the mod is installed,
  // and a retry could change nothing.
  bool installed = result.ok || result.alreadyInstalled || result.newerInstalled;
  if (installed)
    Log::Info((result.ok ? "Imported " : "Already installed ") + path + ": " + result.message);
  else
    Log::Warning("Could not import " + path + ": " + result.message);
  auto callback = CurrentCallback();
  if (!callback) {
    Log::Warning("Game plugin: no callbacks are set; the result of the import is dropped");
    return;
  }
  try {
    if (installed)
      callback->OnSuccess();
    else
      callback->OnError(result.message);
  } catch (const std::exception& e) {
    Log::Error(std::string("Game plugin: the result callback failed: ") + e.what());
  }
}

bool DesktopGamePlugin::IsMcpeInstalled() const {
  std::error_code ec;
  return fs::is_directory(settings_.gameDir, ec);
}

bool DesktopGamePlugin::IsAppInstalled(const std::string& name) const {
  return UsableName(name) && (FindDesktopEntry(name) || !ChildProcesses::FindOnPath(name).empty());
}

void DesktopGamePlugin::OpenAppByName(const std::string& name) {
  if (!UsableName(name)) {
    Log::Error("Open app: refused the name \"" + name + "\"");
    return;
  }
  std::vector<std::string> argv;
  if (auto entry = FindDesktopEntry(name)) {
    auto exec = Key(EntryKeys(*entry), "Exec");
    auto args = exec ? ExecArguments(*exec) : std::nullopt;
    if (!args) {
      Log::Error("Open app: the desktop entry " + entry->string() + " has no usable Exec line");
      return;
    }
    argv = std::move(*args);
  } else if (!ChildProcesses::FindOnPath(name).empty()) {
    argv = {name};
  } else {
    Log::Warning("Open app: no application named \"" + name + "\" is installed");
    return;
  }
  if (settings_.headless) {
    Log::Info("Open app: " + name);
    return;
  }
  std::string error;
  if (!ChildProcesses::Start(argv, error)) Log::Error("Open app: " + name + ": " + error);
}

}  // namespace Engine
