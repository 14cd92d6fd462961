#include "platform/jni/DesktopClasses.h"

#include "platform/gameplugin/ContentOpener.h"
#include "platform/jni/JavaException.h"
#include "platform/jni/JavaRuntime.h"

namespace Engine::Jni {

struct DesktopClasses::State {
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

DesktopClasses::DesktopClasses(GamePluginSettings settings) : state_(std::make_shared<State>(settings)) {
  const auto S = JavaType::String();
  std::shared_ptr<State> state = state_;

  JavaRuntime::Register(JavaClassDefinition::Interface(kCallbackInterface)
                            .AddMethod("onSuccess", {}, JavaType::Void())
                            .AddMethod("onError", {S}, JavaType::Void()));

  JavaRuntime::Register(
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

  JavaRuntime::Register(JavaClassDefinition(kContentOpenerClass)
                            .AddStaticMethod("open", {JavaType::Object(JavaRuntime::kActivityClass), S},
                                             JavaType::Void(), [state](const JavaArgs& a) -> JavaValue {
                                               // The opener reports nothing back; it logs a refusal itself.
                                               state->opener.Open(a.String(1));
                                               return {};
                                             }));
}

DesktopClasses::~DesktopClasses() {
  for (const char* name : {kPluginClass, kCallbackInterface, kContentOpenerClass}) JavaRuntime::Unregister(name);
  state_->plugin.reset();
}

DesktopGamePlugin& DesktopClasses::Plugin() { return state_->Plugin(); }

}  // namespace Engine::Jni
