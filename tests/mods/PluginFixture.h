// A fresh host, data and assets folders, preference store and Java side for each test of the
// installer bridge. The Java side is a fake of the game plugin and the content opener that
// records every call (arguments as text: objects by class name).
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mods/MinecraftPlugin.h"
#include "platform/host/Application.h"
#include "platform/host/Host.h"
#include "platform/host/Log.h"
#include "platform/jni/JavaException.h"
#include "platform/jni/JavaRuntime.h"
#include "platform/net/HttpClient.h"
#include "platform/prefs/PreferenceStore.h"

namespace QfTest {

namespace fs = std::filesystem;

struct JavaCall {
  std::string method;
  std::vector<std::string> args;
};

inline std::string Describe(const Engine::Jni::JavaValue& v) {
  using namespace Engine::Jni;
  switch (KindOf(v)) {
    case JavaKind::Boolean: return std::get<bool>(v) ? "true" : "false";
    case JavaKind::Int: return std::to_string(std::get<std::int32_t>(v));
    case JavaKind::Long: return std::to_string(std::get<std::int64_t>(v));
    case JavaKind::Float: return std::to_string(std::get<float>(v));
    case JavaKind::String: return std::get<std::string>(v);
    case JavaKind::Object: return std::get<JavaObject>(v) ? std::get<JavaObject>(v).ClassName() : "null";
    default: return "void";
  }
}

// The fake Java side. Main thread, except `onApplyMod`, which a test may make start a thread.
struct FakeJavaSide {
  std::vector<JavaCall> pluginCalls;
  std::vector<JavaCall> openerCalls;
  std::vector<Engine::Jni::JavaObject> callbacks;  // every object given to SetCallbacks
  std::function<void(const std::string& path)> onApplyMod;
  std::function<void()> onInit;
  bool mcpeInstalled = true;

  std::vector<std::string> Methods() const {
    std::vector<std::string> names;
    for (const auto& c : pluginCalls) names.push_back(c.method);
    return names;
  }
  int Count(const std::string& method) const {
    int n = 0;
    for (const auto& c : pluginCalls) n += c.method == method;
    return n;
  }

  void Register() {
    using namespace Engine::Jni;
    const auto S = JavaType::String();
    auto record = [this](const char* method, const JavaArgs& a) {
      JavaCall call{method, {}};
      for (std::size_t i = 0; i < a.Size(); ++i) call.args.push_back(Describe(a[i]));
      pluginCalls.push_back(std::move(call));
    };
    JavaRuntime::Register(JavaClassDefinition::Interface("brackwater.McPluginCallback")
                              .AddMethod("onSuccess", {}, JavaType::Void())
                              .AddMethod("onError", {S}, JavaType::Void()));
    JavaRuntime::Register(
        JavaClassDefinition("brackwater.PluginMinecraft")
            .AddConstructor({})
            .AddStaticMethod("Init", {JavaType::Object(JavaRuntime::kActivityClass)}, JavaType::Void(),
                             [this, record](const JavaArgs& a) -> JavaValue {
                               record("Init", a);
                               if (onInit) onInit();
                               return {};
                             })
            .AddStaticMethod("SetCallbacks", {JavaType::Object("brackwater.McPluginCallback")}, JavaType::Void(),
                             [this, record](const JavaArgs& a) -> JavaValue {
                               record("SetCallbacks", a);
                               callbacks.push_back(a.Object(0));
                               return {};
                             })
            .AddStaticMethod("ApplyMod", {S, S, S}, JavaType::Void(),
                             [this, record](const JavaArgs& a) -> JavaValue {
                               record("ApplyMod", a);
                               if (onApplyMod) onApplyMod(a.String(0));
                               return {};
                             })
            .AddStaticMethod("IsAppInstalled", {S}, JavaType::Boolean(),
                             [record](const JavaArgs& a) -> JavaValue {
                               record("IsAppInstalled", a);
                               return a.String(0) == "org.example.present";
                             })
            .AddStaticMethod("IsMcpeInstalled", {}, JavaType::Boolean(),
                             [this, record](const JavaArgs& a) -> JavaValue {
                               record("IsMcpeInstalled", a);
                               return mcpeInstalled;
                             })
            .AddStaticMethod("OpenAppByName", {S}, JavaType::Void(), [record](const JavaArgs& a) -> JavaValue {
              record("OpenAppByName", a);
              return {};
            }));
    JavaRuntime::Register(JavaClassDefinition("brackwater.ContentOpener")
                              .AddStaticMethod("open", {JavaType::Object(JavaRuntime::kActivityClass), S},
                                               JavaType::Void(), [this](const JavaArgs& a) -> JavaValue {
                                                 openerCalls.push_back({"open", {Describe(a[0]), a.String(1)}});
                                                 return {};
                                               }));
  }
};

class PluginTest : public ::testing::Test {
 protected:
  PluginTest() {
    root = fs::temp_directory_path() / ("qf-mods-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "assets" / "addons");
    Prepare(host);
    baselineHandles = Engine::Jni::JavaRuntime::LiveHandles();
  }
  // The folders, preferences, Java side and HTTP stepping of the test, on `h` (the current host).
  void Prepare(Engine::Host& h) {
    auto& facts = Engine::Application::Facts();
    facts.persistentDataPath = (root / "data").string();
    facts.assetsPath = (root / "assets").string();
    facts.identifier = "org.example.installer";
    Engine::PreferenceStore::SetShared(&prefs);
    java.Register();
    h.AddStage(Engine::FrameStage::Input, "HttpClient.Step", [] { Engine::HttpClient::Shared().Step(); });
  }
  ~PluginTest() override {
    java.callbacks.clear();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  std::string Addons() const { return (root / "data" / "addons").string() + "/"; }
  std::string Provider() const { return "org.example.installer.provider"; }

  void Pack(const std::string& name, const std::string& content) { Write(root / "assets" / "addons" / name, content); }
  static void Write(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
  }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Names in the addons folder, hidden ones (temporary files) included.
  std::vector<std::string> AddonsListing() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(Addons(), ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  Engine::LogCapture log;
  Engine::PreferenceStore prefs;  // memory only
  FakeJavaSide java;
  Engine::Host host;
  fs::path root;
  long baselineHandles = 0;
};

}  // namespace QfTest
