#include "app/AppRuntime.h"

#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "app/DesktopUrlOpener.h"
#include "app/Frontend.h"
#include "app/ScriptRunner.h"
#include "app/KeyScriptCommands.h"
#include "app/WidgetScriptCommands.h"
#include "core/Bootstrapper.h"
#include "core/CoreComponents.h"
#include "localization/LocalizationComponents.h"
#include "platform/audio/AudioDevice.h"
#include "platform/gameplugin/ChildProcesses.h"
#include "platform/audio/AudioSource.h"
#include "platform/phrases/PhraseTable.h"
#include "platform/widgets/WidgetComponents.h"
#include "ads/AdScreenComponents.h"
#include "ads/AdmobKeysInitializer.h"
#include "ads/AdsComponents.h"
#include "ads/AdsManagerComponents.h"
#include "platform/adsdk/testnetwork/TestAdNetwork.h"
#include "ads/InternetHelper.h"
#include "mods/MinecraftPlugin.h"
#include "mods/ModScreensComponents.h"
#include "navigation/LoaderComponents.h"
#include "screens/ScreenComponents.h"
#include "ui/UiComponents.h"
#include "navigation/PackWindows.h"
#include "navigation/WindowsManager.h"
#include "packs/DropImport.h"
#include "packs/PackComponents.h"
#include "packs/PackLibrary.h"
#include "platform/chooser/FolderChooser.h"
#include "platform/gameplugin/GameDirChoice.h"
#include "core/ServiceLocator/Example.h"
#include "platform/host/Application.h"
#include "platform/host/Log.h"
#include "platform/scene/SceneLoader.h"

namespace fs = std::filesystem;

namespace {

Engine::SystemLanguage DetectSystemLanguage(const std::string& option) {
  if (!option.empty()) {
    if (auto parsed = Engine::ParseSystemLanguage(option)) return *parsed;
    throw std::invalid_argument("--system-language: unknown language '" + option + "'");
  }
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    if (value && *value) {
      Engine::SystemLanguage lang = Engine::SystemLanguageFromLocale(value);
      return lang;
    }
  }
  return Engine::SystemLanguage::Unknown;
}

}  // namespace

void RegisterAllComponents(Engine::TypeRegistry& registry) {
  Engine::RegisterWidgetComponents(registry);
  Engine::RegisterAudioComponents(registry);
  Quillfen::RegisterCoreComponents(registry);
  Quillfen::RegisterUiComponents(registry);
  Quillfen::RegisterScreenComponents(registry);
  Quillfen::RegisterLoaderComponents(registry);
  Quillfen::RegisterModScreenComponents(registry);
  Quillfen::RegisterAdConfigComponents(registry);
  RegisterAdsManagerComponents(registry);
  Quillfen::RegisterAdScreenComponents(registry);
  registry.Register<Quillfen::WindowsManager>();
  Quillfen::RegisterPackComponents(registry);
  registry.Register<Quillfen::PackWindows>();
  Language::RegisterPhraseComponents(registry);
  Language::RegisterLocalizationComponents(registry);
}

void AddAfterLoadHooks(Engine::Host& host) {
  host.AddAfterFirstLoadHook("Bootstrapper.ConfigureServices", [] { Bootstrapper::ConfigureServices(); });
  host.AddAfterFirstLoadHook("ExampleBootstrap.ConfigureServices",
                             [] { Packages::ServiceLocator::Example::ExampleBootstrap::ConfigureServices(); });
}

AppRuntime::AppRuntime(const CommandLine& options, std::ostream& out) : options_(options) {
  // The host first: every piece of state below belongs to it.
  if (options.mode == CommandLine::Mode::Headless)
    host_ = std::make_unique<Engine::Host>(std::make_unique<Engine::VirtualClock>(options.frameStep));
  else
    host_ = std::make_unique<Engine::Host>(std::make_unique<Engine::RealClock>());
  Engine::ApplicationFacts& facts = Engine::Application::Facts();
  facts.headless = options.mode == CommandLine::Mode::Headless;
  facts.persistentDataPath = options.dataDir;
  facts.assetsPath = options.assetsDir;
  facts.systemLanguage = DetectSystemLanguage(options.systemLanguage);
  facts.screenWidth = options.screenWidth;
  facts.screenHeight = options.screenHeight;
  facts.dpi = options.dpi;
  facts.safeArea = options.safeArea.value_or(
      Engine::Rect{0, 0, static_cast<float>(options.screenWidth), static_cast<float>(options.screenHeight)});

  facts.urlOpener = std::make_shared<DesktopUrlOpener>(facts.headless);
  AdmobKeysInitializer::OverrideConfigUrl(options.configUrl);
  Engine::AdProfile profile = Engine::AdProfile::Fill;
  if (!options.adsProfile.empty() && !Engine::ParseAdProfile(options.adsProfile, profile))
    throw std::invalid_argument("--ads: unknown profile '" + options.adsProfile + "' (fill, nofill, slow or offline)");
  // The app reaches outside this machine only when told to: no probe without --probe-url.
  InternetHelper::ProbeAddress(options.probeUrl);
  Quillfen::IModInstaller::SetFinder([] { return Quillfen::MinecraftPlugin::Instance(); });

  std::error_code ec;
  fs::create_directories(options.dataDir, ec);
  prefs_ = std::make_unique<Engine::PreferenceStore>((fs::path(options.dataDir) / "prefs.json").string());
  Engine::PreferenceStore::SetShared(prefs_.get());

  Engine::HttpClient::GlobalInit();
  http_ = std::make_unique<Engine::HttpClient>();
  Engine::HttpClient::SetShared(http_.get());

  host_->AddStage(Engine::FrameStage::Input, "HttpClient.Step", [] { Engine::HttpClient::StepAll(); });
  // Openers end soon after they start; reaping them brings their output into the log.
  host_->AddStage(Engine::FrameStage::Input, "ChildProcesses.Reap", [] { Engine::ChildProcesses::ReapFinished(); });
  host_->AddStage(Engine::FrameStage::EndOfFrame, "PreferenceStore.Flush", [this] { prefs_->FlushIfDirty(); });
  // The ads of this build come from the built-in test network.
  Engine::TestAdNetwork::InstallOn(*host_, Engine::TestAdConfig::ForProfile(profile));

  // The folder chosen in the app counts unless the command line names one.
  Engine::GamePluginSettings pluginSettings = PluginSettingsFrom(options);
  const bool gameDirGiven = !options.gameDir.empty();
  if (!gameDirGiven) {
    std::filesystem::path chosen = Engine::ChosenGameDir(*prefs_);
    if (!chosen.empty()) pluginSettings.gameDir = chosen;
  }
  desktopBridge_ = std::make_unique<DesktopBridge>(*host_, pluginSettings);
  Quillfen::PackLibrary& packs = Quillfen::PackLibrary::Current();
  // The same index of each game folder as the pack commands keep.
  packs.Configure(pluginSettings, gameDirGiven, fs::path(options.dataDir) / "pack-index");
  packs.SetGameDirListener([this](const fs::path& gameDir) { desktopBridge_->SetGameDir(gameDir); });
  // Headless runs answer the folder chooser from the script (chooser-answer).
  if (facts.headless) {
    chooser_ = std::make_shared<Engine::StandInFolderChooser>();
    Engine::FolderChooser::Use(chooser_);
  }

  RegisterAllComponents(registry_);
  AddAfterLoadHooks(*host_);
  RegisterHostScriptCommands(commands_, out);
  RegisterWidgetScriptCommands(commands_);
  RegisterKeyScriptCommands(commands_);
  RegisterPackScriptCommands();
}

void AppRuntime::RegisterPackScriptCommands() {
  // Runs no frame: the saving popup is up until the next command runs one.
  commands_.Add("drop", [](ScriptContext&, const std::vector<std::string>& args) {
    if (args.empty()) throw ScriptError("usage: drop PATH...");
    // As a desktop hands dropped files over: by absolute paths.
    std::vector<std::string> files;
    for (const std::string& a : args) files.push_back(fs::absolute(a).string());
    Quillfen::DropImport::Start(std::move(files));
  });
  commands_.Add("chooser-answer", [this](ScriptContext&, const std::vector<std::string>& args) {
    if (args.size() != 1) throw ScriptError("usage: chooser-answer FOLDER|cancel");
    if (!chooser_) throw ScriptError("chooser-answer: only headless runs have the stand-in folder chooser");
    chooser_->Answer(args[0] == "cancel" ? fs::path() : fs::absolute(args[0]));
  });
}

AppRuntime::~AppRuntime() {
  if (chooser_) Engine::FolderChooser::Use(nullptr);
  desktopBridge_.reset();
  host_.reset();  // components may still write preferences while they are destroyed
  if (prefs_) prefs_->FlushIfDirty();
  Engine::AudioDevice::Close();
  Engine::ChildProcesses::ReapFinished();
}

void AppRuntime::LoadScene() {
  std::string phrases = (fs::path(options_.assetsDir) / "phrases.csv").string();
  std::error_code ec;
  if (fs::exists(phrases, ec)) Engine::PhraseTable::LoadShared(phrases);
  std::string scene = options_.scene.empty() ? (fs::path(options_.assetsDir) / "scene.json").string() : options_.scene;
  Engine::SceneLoader loader(registry_, options_.assetsDir);
  loader.LoadFile(*host_, scene);
}

bool AppRuntime::RunScript(const std::string& text, const std::string& name, std::ostream& err) {
  ScriptContext context{*host_, options_.screenshotDir,
                        [this](const std::string& path) { return FindOneObject(*host_, path); }};
  ScriptRunner runner(commands_, context);
  return runner.Run(text, name, err);
}
