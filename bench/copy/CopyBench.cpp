// Times the installer bridge's copy of one packed mod file (read through the HTTP client from a
// file URL, written to a temporary file, fsync, rename) against cp on the same file, and against
// cp followed by sync of the copy, which is the same durability. Prints medians and ratios.
//
//   qf_bench_copy [megabytes]      (default 100)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "mods/MinecraftPlugin.h"
#include "platform/host/Application.h"
#include "platform/host/Host.h"
#include "platform/host/Log.h"
#include "platform/jni/JavaRuntime.h"
#include "platform/net/HttpClient.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;

bool Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double MedianSeconds(const std::function<void()>& prepare, const std::function<void()>& body) {
  std::vector<double> times;
  prepare();
  body();  // warm the page cache and the code
  for (int i = 0; i < kRuns; ++i) {
    prepare();
    auto start = Clock::now();
    body();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void RegisterStubJavaSide() {
  using namespace Engine::Jni;
  JavaRuntime::Register(JavaClassDefinition("brackwater.PluginMinecraft")
                            .AddConstructor({})
                            .AddStaticMethod("Init", {JavaType::Object(JavaRuntime::kActivityClass)},
                                             JavaType::Void(), [](const JavaArgs&) -> JavaValue { return {}; }));
  JavaRuntime::Register(JavaClassDefinition("brackwater.ContentOpener")
                            .AddStaticMethod("open", {JavaType::Object(JavaRuntime::kActivityClass), JavaType::String()},
                                             JavaType::Void(), [](const JavaArgs&) -> JavaValue { return {}; }));
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  const std::size_t size = megabytes << 20;

  fs::path root = fs::temp_directory_path() / ("qf-bench-copy-" + std::to_string(::getpid()));
  fs::create_directories(root / "assets" / "addons");
  const fs::path source = root / "assets" / "addons" / "Big.mcpack";
  {
    std::vector<char> data(size);
    std::mt19937 random(7);
    for (auto& c : data) c = char(random());
    std::ofstream(source, std::ios::binary).write(data.data(), std::streamsize(data.size()));
  }

  Engine::HttpClient::GlobalInit();
  Engine::HttpSettings settings;
  settings.maxBodyBytes = std::max<std::size_t>(settings.maxBodyBytes, size + 1);
  Engine::HttpClient client(settings);
  Engine::HttpClient::SetShared(&client);
  auto& facts = Engine::Application::Facts();
  facts.persistentDataPath = (root / "data").string();
  facts.assetsPath = (root / "assets").string();
  Engine::Host host;
  RegisterStubJavaSide();
  Quillfen::MinecraftPlugin* plugin = Quillfen::MinecraftPlugin::Instance();

  const fs::path bridgeTarget = root / "data" / "addons" / "Big.mcpack";
  const fs::path cpTarget = root / "cp" / "Big.mcpack";
  fs::create_directories(cpTarget.parent_path());
  auto removeCp = [&] { fs::remove(cpTarget); };

  Engine::LogCapture errors;
  double bridge = MedianSeconds([] {}, [&] { plugin->AddModFromApp("Big.mcpack"); });
  double cp = MedianSeconds(removeCp, [&] { Run({"cp", source.string(), cpTarget.string()}); });
  double cpSync = MedianSeconds(removeCp, [&] {
    Run({"cp", source.string(), cpTarget.string()});
    Run({"sync", cpTarget.string()});
  });
  bool same = fs::file_size(bridgeTarget) == size && errors.Count(Engine::LogLevel::Error) == 0;

  std::printf("copy of a %zu MB packed file, median of %d runs\n", megabytes, kRuns);
  std::printf("  installer bridge (file URL, temporary file, fsync, rename)  %8.3f s\n", bridge);
  std::printf("  cp                                                           %8.3f s   bridge/cp      %6.2f\n", cp,
              bridge / cp);
  std::printf("  cp, then sync of the copy                                    %8.3f s   bridge/cp+sync %6.2f\n",
              cpSync, bridge / cpSync);
  if (!same) std::printf("  the bridge's copy is wrong or logged an error\n");

  host.DestroyImmediate(plugin->gameObject());
  std::error_code ec;
  fs::remove_all(root, ec);
  return same ? 0 : 1;
}
