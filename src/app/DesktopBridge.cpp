#include "app/DesktopBridge.h"

#include "mods/McPluginCallback.h"
#include "mods/MinecraftPlugin.h"
#include "platform/gameplugin/ContentOpener.h"
#include "platform/jni/InProcessJava.h"
#include "platform/jni/JavaException.h"
#include "platform/jni/JavaRuntime.h"

using namespace Engine;
using namespace Engine::Jni;

namespace {
constexpr const char* kPluginClass = Quillfen::MinecraftPlugin::kPluginClass;
constexpr const char* kCallbackInterface = Quillfen::McPluginCallback::kInterface;
constexpr const char* kContentOpenerClass = Quillfen::MinecraftPlugin::kContentOpenerClass;
}  // namespace

struct DesktopBridge::State {
  explicit State(const GamePluginSettings& settings)
      : plugin(std::make_unique<DesktopGamePlugin>(settings)), opener(settings) {}

  // Static methods reached through a handle kept after the classes were unregistered.
  DesktopGamePlugin& Plugin() {
    if (!plugin)
      throw JavaException("java.lang.IllegalStateException", std::string(kPluginClass) + " has been unloaded");
    return *plugin;
  }

  std::unique_ptr<DesktopGamePlugin> plugin;
  ContentOpener opener;
};

namespace {

// Hands the plugin's results to the Java callback object, by method name.
class CallbackObject final : public DesktopGamePlugin::Callback {
 public:
  explicit CallbackObject(JavaObject callback) : callback_(std::move(callback)) {}
  void OnSuccess() override { callback_.Call("onSuccess"); }
  void OnError(std::string message) override { callback_.Call("onError", message); }

 private:
  JavaObject callback_;
};

}  // namespace

DesktopBridge::DesktopBridge(Host& host, GamePluginSettings settings)
    : java_(InProcessJava::Create()), state_(std::make_shared<State>(settings)) {
  const auto S = JavaType::String();
  std::shared_ptr<State> state = state_;

  java_->Register(JavaClassDefinition::Interface(kCallbackInterface)
                            .AddMethod("onSuccess", {}, JavaType::Void())
                            .AddMethod("onError", {S}, JavaType::Void()));

  java_->Register(
      JavaClassDefinition(kPluginClass)
          .AddConstructor({})
          .AddStaticMethod("Init", {JavaType::Object(JavaRuntime::kActivityClass)}, JavaType::Void(),
                           [state](const JavaArgs&) -> JavaValue {
                             state->Plugin().Init();
                             return {};
                           })
          .AddStaticMethod("SetCallbacks", {JavaType::Object(kCallbackInterface)}, JavaType::Void(),
                           [state](const JavaArgs& a) -> JavaValue {
                             const JavaObject& callback = a.Object(0);
                             state->Plugin().SetCallbacks(callback ? std::make_shared<CallbackObject>(callback) : nullptr);
                             return {};
                           })
          .AddStaticMethod("ApplyMod", {S, S, S}, JavaType::Void(),
                           [state](const JavaArgs& a) -> JavaValue {
                             state->Plugin().ApplyMod(a.String(0), a.String(1), a.String(2));
                             return {};
                           })
          .AddStaticMethod("IsAppInstalled", {S}, JavaType::Boolean(),
                           [state](const JavaArgs& a) -> JavaValue { return state->Plugin().IsAppInstalled(a.String(0)); })
          .AddStaticMethod("IsMcpeInstalled", {}, JavaType::Boolean(),
                           [state](const JavaArgs&) -> JavaValue { return state->Plugin().IsMcpeInstalled(); })
          .AddStaticMethod("OpenAppByName", {S}, JavaType::Void(), [state](const JavaArgs& a) -> JavaValue {
            state->Plugin().OpenAppByName(a.String(0));
            return {};
          }));

  java_->Register(JavaClassDefinition(kContentOpenerClass)
                      .AddStaticMethod("open", {JavaType::Object(JavaRuntime::kActivityClass), S}, JavaType::Void(),
                                       [state](const JavaArgs& a) -> JavaValue {
                                         // The opener reports nothing back; it logs a refusal itself.
                                         state->opener.Open(a.String(1));
                                         return {};
                                       }));
  JavaRuntime::Install(host, java_);
}

DesktopBridge::~DesktopBridge() {
  for (const char* name : {kPluginClass, kCallbackInterface, kContentOpenerClass}) java_->Unregister(name);
  state_->plugin.reset();
}

void DesktopBridge::SetGameDir(const std::filesystem::path& gameDir) {
  if (state_->plugin) state_->plugin->SetGameDir(gameDir);
}
