#include "mods/MinecraftPlugin.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/fs/AtomicFile.h"
#include "platform/host/Application.h"
#include "platform/host/GameObject.h"
#include "platform/host/Host.h"
#include "platform/host/Log.h"
#include "platform/jni/JavaRuntime.h"
#include "platform/net/HttpRequest.h"
#include "platform/prefs/Prefs.h"

namespace Quillfen {
namespace {

namespace fs = std::filesystem;
using Engine::Jni::JavaClass;
using Engine::Jni::JavaObject;
using Engine::Jni::JavaRuntime;

// A mod file that could not be read, checked or written; the message is for the log.
class ModFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Names come from authored data and from callers of AddModFromNetwork; they are appended to a
// folder, so anything that could leave it or read as an option is refused.
void CheckModName(const std::string& name) {
  const char* reason = nullptr;
  if (name.empty()) reason = "it is empty";
  else if (name == "." || name == "..") reason = "it names a folder";
  else if (name.find_first_of("/\\") != std::string::npos) reason = "it contains a path separator";
  else if (name.find('\0') != std::string::npos) reason = "it contains a NUL character";
  else if (name[0] == '-') reason = "it starts with \"-\"";
  if (reason) throw ModFileError(fmt::format("Refused the mod file name \"{}\": {}", name, reason));
}

std::string FileUrl(const std::string& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  std::string text = ec ? path : absolute.string();
  std::string url = "file://";
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') url += char(c);
    else url += fmt::format("%{:02X}", c);
  }
  return url;
}

// Writes `bytes` beside `target` and renames it over, so that readers see either the old file or
// the whole new one, also after a crash when `sync`. Temporaries a crash left for this target go
// first. A copy out of the app needs no sync: it is made afresh before each use and read at
// once (and on a loaded disk the sync held the frame for tens of milliseconds); a download is
// reused when present, so it must survive a power cut whole.
void WriteFileReplacing(const std::string& target, const std::vector<std::uint8_t>& bytes, bool sync) {
  Engine::Fs::RemoveStaleTemporaries(target);
  Engine::Fs::WriteResult result = Engine::Fs::ReplaceFile(
      target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0666, sync);
  if (!result.replaced) throw ModFileError(fmt::format("Could not write {}: {}", target, Engine::Fs::ErrnoText(result.error)));
  if (!result.ok()) Engine::Log::Warning(fmt::format("Wrote {}, but {}", target, result.Describe()));
}

}  // namespace

// ------------------------------------------------------------------------------- lifetime

MinecraftPlugin* MinecraftPlugin::Instance() {
  ProcessState& state = *processState;
  if (!state.instance && !state.isDestroying) {
    Engine::GameObject* object = Engine::GameObject::Create(kObjectName);
    state.instance = object->AddComponent<MinecraftPlugin>();
  }
  return state.instance.Get();
}

void MinecraftPlugin::OnCreate() {
  persistPath = Engine::Application::persistentDataPath();
  addonsPath = persistPath + "/addons/";
  // The temporary handles are released when this scope ends, also when a step throws.
  JavaClass holder(JavaRuntime::kActivityHolder);
  JavaObject activity = holder.GetStatic<JavaObject>(JavaRuntime::kCurrentActivityField);
  minecraftPlugin = JavaObject::New(kPluginClass);
  minecraftPlugin.CallStatic("Init", activity);
}

void MinecraftPlugin::OnDestroy() {
  processState->isDestroying = true;
  minecraftPlugin.Dispose();
  callbacks_.reset();
}

// ------------------------------------------------------------------------------- operations

void MinecraftPlugin::SetCallbacks(std::function<void()> OnSuccess, std::function<void(std::string)> OnError) {
  auto callback = std::make_shared<McPluginCallback>();
  callback->OnOperationSuccess = std::move(OnSuccess);
  callback->OnOperationError = std::move(OnError);
  minecraftPlugin.CallStatic("SetCallbacks", callback);
  callbacks_ = std::move(callback);
}

void MinecraftPlugin::AddModFromApp(const std::string& modName) {
  try {
    MoveToPersistFolderInternal(modName);
  } catch (const ModFileError& e) {
    Engine::Log::Error(e.what());
    return;
  }
  OpenWithContentOpener(addonsPath + modName);
}

void MinecraftPlugin::AddModFromAppManually(const std::string& modName, const std::string& saveFileName) {
  try {
    MoveToPersistFolderInternal(modName);
  } catch (const ModFileError& e) {
    Engine::Log::Error(e.what());
    // The saving popup stays until an action runs; without this the user would wait forever.
    if (callbacks_ && callbacks_->OnOperationError) callbacks_->OnOperationError(e.what());
    return;
  }
  CallAddModNative(modName, saveFileName);
}

void MinecraftPlugin::AddModFromNetwork(const std::string& url, const std::string& modName) {
  try {
    CheckModName(modName);
    CheckDirectory();
  } catch (const ModFileError& e) {
    Engine::Log::Error(e.what());
    OnDownloadCompleted.Invoke(false);
    return;
  }
  std::error_code ec;
  if (fs::exists(addonsPath + modName, ec)) {
    CallAddModNative(modName, "");
    return;
  }
  DownloadMod(url, modName, [this, modName](bool status) {
    OnDownloadCompleted.Invoke(status);
    if (!status) return;
    Engine::Prefs::SetString("lastModName", modName);
    CallAddModNative(modName, "");
  });
}

bool MinecraftPlugin::CheckAppInstalled(const std::string& packageName) {
  return minecraftPlugin.CallStatic<bool>("IsAppInstalled", packageName);
}

bool MinecraftPlugin::CheckMcpeInstalled() { return minecraftPlugin.CallStatic<bool>("IsMcpeInstalled"); }

void MinecraftPlugin::OpenApp(const std::string& packageName) { minecraftPlugin.CallStatic("OpenAppByName", packageName); }

// ------------------------------------------------------------------------------- internal steps

void MinecraftPlugin::CallAddModNative(const std::string& modName, const std::string& saveFileName) {
  minecraftPlugin.CallStatic("ApplyMod", addonsPath + modName, saveFileName,
                             Engine::Application::identifier() + ".provider");
}

void MinecraftPlugin::MoveToPersistFolderInternal(const std::string& modName) {
  CheckModName(modName);
  std::string target = addonsPath + modName;
  std::error_code ec;
  if (fs::exists(fs::symlink_status(target, ec))) fs::remove(target, ec);
  MoveModToPersistFolder(modName);
}

void MinecraftPlugin::MoveModToPersistFolder(const std::string& modName) {
  std::string source = Engine::Application::assetsPath() + "/addons/" + modName;
  std::string target = addonsPath + modName;
  Engine::HttpRequest request = Engine::HttpRequest::Get(FileUrl(source));
  request.Send();
  request.WaitUntilDone();
  // A short or failed read must not become a mod file that the game is then asked to import.
  if (request.Result() != Engine::HttpResult::Success)
    throw ModFileError(fmt::format("Could not read the packed mod {}: {}", source, request.Error()));
  CheckDirectory();
  WriteFileReplacing(target, request.Bytes(), /*sync=*/false);
}

void MinecraftPlugin::CheckDirectory() {
  std::error_code ec;
  if (fs::is_directory(addonsPath, ec)) return;
  fs::create_directories(addonsPath, ec);
  if (ec) throw ModFileError(fmt::format("Could not create the folder {}: {}", addonsPath, ec.message()));
}

void MinecraftPlugin::DownloadMod(const std::string& url, const std::string& modName,
                                  std::function<void(bool)> onComplete) {
  StartRoutine(FileDownloader(url, addonsPath + modName, std::move(onComplete)));
}

Engine::Routine MinecraftPlugin::FileDownloader(std::string url, std::string path,
                                                std::function<void(bool)> onComplete) {
  bool written = false;
  {
    // Released when the routine ends, is stopped or fails.
    Engine::HttpRequest request = Engine::HttpRequest::Get(url);
    request.Send();
    while (!request.IsDone()) {
      OnDownloadProgress.Invoke(request.Progress());
      co_await Engine::WaitForSeconds{0.1f};
    }
    if (request.Result() != Engine::HttpResult::Success) {
      // A body cut off by the size limit or a bad encoding is as useless as no body at all.
      Engine::Log::Info(request.Error());
    } else {
      try {
        CheckDirectory();
        WriteFileReplacing(path, request.Bytes(), /*sync=*/true);
        written = true;
      } catch (const ModFileError& e) {
        Engine::Log::Error(e.what());
      }
    }
  }
  onComplete(written);
}

void MinecraftPlugin::OpenWithContentOpener(const std::string& path) {
  ProcessState& state = *processState;
  if (!state.contentOpenerClass) {
    JavaClass opener(kContentOpenerClass);
    JavaClass holder(JavaRuntime::kActivityHolder);
    JavaObject activity = holder.GetStatic<JavaObject>(JavaRuntime::kCurrentActivityField);
    state.contentOpenerClass = std::move(opener);
    state.contentOpenerActivity = std::move(activity);
  }
  state.contentOpenerClass.CallStatic("open", state.contentOpenerActivity, path);
}

}  // namespace Quillfen
