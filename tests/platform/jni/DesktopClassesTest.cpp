#include <chrono>
#include <filesystem>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/host/Host.h"
#include "platform/host/Log.h"
#include "platform/jni/DesktopClasses.h"
#include "platform/jni/JavaClass.h"
#include "platform/jni/JavaException.h"
#include "platform/jni/JavaProxy.h"
#include "platform/jni/JavaRuntime.h"

namespace {

namespace fs = std::filesystem;
using namespace Engine::Jni;
using ::testing::HasSubstr;

class Callback : public JavaProxy {
 public:
  Callback() : JavaProxy(DesktopClasses::kCallbackInterface) {}
  JavaValue Invoke(const std::string& method, const JavaArgs& args) override {
    calls.push_back(method == "onError" ? "onError: " + args.String(0) : method);
    threads.push_back(std::this_thread::get_id());
    return {};
  }
  std::vector<std::string> calls;
  std::vector<std::thread::id> threads;
};

class DesktopClassesTest : public ::testing::Test {
 protected:
  DesktopClassesTest() {
    JavaRuntime::ResetToBuiltIns();
    root = fs::temp_directory_path() / ("qf-jni-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    settings.gameDir = root / "com.mojang";
    settings.headless = true;
  }
  ~DesktopClassesTest() override {
    JavaRuntime::ResetToBuiltIns();
    fs::remove_all(root);
  }

  Engine::LogCapture log;
  Engine::Host host;
  fs::path root;
  Engine::GamePluginSettings settings;
};

TEST_F(DesktopClassesTest, TheClassesExistWhileRegistered) {
  {
    DesktopClasses desktop(settings);
    for (const char* name : {DesktopClasses::kPluginClass, DesktopClasses::kCallbackInterface,
                             DesktopClasses::kContentOpenerClass})
      EXPECT_TRUE(JavaRuntime::IsRegistered(name)) << name;
  }
  EXPECT_THROW(JavaObject::New(DesktopClasses::kPluginClass), JavaException);
}

TEST_F(DesktopClassesTest, ThePluginAnswersFromTheGameFolder) {
  DesktopClasses desktop(settings);
  JavaObject plugin = JavaObject::New(DesktopClasses::kPluginClass);
  EXPECT_FALSE(plugin.CallStatic<bool>("IsMcpeInstalled"));
  fs::create_directories(settings.gameDir);
  EXPECT_TRUE(plugin.CallStatic<bool>("IsMcpeInstalled"));
  EXPECT_FALSE(plugin.CallStatic<bool>("IsAppInstalled", "-definitely-not-an-app"));
}

// The desktop plugin reports from its worker thread; the proxy's action runs on the main thread,
// in the frame after the import, exactly once.
TEST_F(DesktopClassesTest, AnImportResultArrivesOnTheMainThread) {
  DesktopClasses desktop(settings);
  fs::create_directories(settings.gameDir);
  JavaObject activity = JavaClass(JavaRuntime::kActivityHolder).GetStatic<JavaObject>(JavaRuntime::kCurrentActivityField);
  JavaObject plugin = JavaObject::New(DesktopClasses::kPluginClass);
  plugin.CallStatic("Init", activity);
  auto callback = std::make_shared<Callback>();
  plugin.CallStatic("SetCallbacks", callback);
  plugin.CallStatic("ApplyMod", (root / "missing.mcpack").string(), "", "org.example.provider");
  EXPECT_TRUE(callback->calls.empty()) << "an action ran inside ApplyMod";
  host.RunFrame();  // the headless host waits for the import before the frame
  ASSERT_EQ(callback->calls.size(), 1u);
  EXPECT_THAT(callback->calls[0], HasSubstr("onError: "));
  EXPECT_EQ(callback->threads[0], std::this_thread::get_id());
  host.RunFrames(3);
  EXPECT_EQ(callback->calls.size(), 1u);
}

TEST_F(DesktopClassesTest, TheContentOpenerIsReachedByName) {
  DesktopClasses desktop(settings);
  JavaObject activity = JavaClass(JavaRuntime::kActivityHolder).GetStatic<JavaObject>(JavaRuntime::kCurrentActivityField);
  JavaClass opener(DesktopClasses::kContentOpenerClass);
  opener.CallStatic("open", activity, "/data/addons/Lanterns.mcaddon");
  EXPECT_TRUE(log.Contains("Open file: /data/addons/Lanterns.mcaddon"));
}

TEST_F(DesktopClassesTest, HandlesKeptAfterUnregistrationFailCleanly) {
  JavaObject plugin;
  {
    DesktopClasses desktop(settings);
    plugin = JavaObject::New(DesktopClasses::kPluginClass);
  }
  try {
    plugin.CallStatic<bool>("IsMcpeInstalled");
    ADD_FAILURE() << "no exception";
  } catch (const JavaException& e) {
    EXPECT_EQ(e.JavaClassName(), "java.lang.IllegalStateException");
  }
}

}  // namespace
