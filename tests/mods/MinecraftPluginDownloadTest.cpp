#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <httplib.h>

#include "PluginFixture.h"
#include "platform/net/LoopbackServer.h"
#include "platform/host/Clock.h"

// The Debian cpp-httplib library is not built for ThreadSanitizer: the synchronisation inside its
// own server threads is invisible to it. Our code shares nothing with those threads.
extern "C" const char* __tsan_default_suppressions() { return "race:libcpp-httplib.so\n"; }

namespace {

using namespace QfTest;
using namespace std::chrono_literals;
using Quillfen::MinecraftPlugin;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A cpp-httplib server on 127.0.0.1 for one test.
class Server {
 public:
  Server() {
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    server_.set_keep_alive_timeout(1);
  }
  ~Server() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }
  httplib::Server& Raw() { return server_; }
  void Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop() that comes before the loop has started would be lost, and the join would hang.
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::atomic<int> hits{0};

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
};

class MinecraftPluginDownloadTest : public PluginTest {
 protected:
  MinecraftPluginDownloadTest() {
    Engine::HttpClient::SetShared(&client);
    plugin = MinecraftPlugin::Instance();
    plugin->OnDownloadProgress.AddListener([this](float p) {
      progress.push_back(p);
      progressTimes.push_back(Engine::Time::time());
    });
    plugin->OnDownloadCompleted.AddListener([this](bool ok) { completed.push_back(ok); });
    server.Raw().Get("/mod", [this](const httplib::Request&, httplib::Response& res) {
      ++server.hits;
      res.set_content(body, "application/octet-stream");
    });
    server.Raw().Get("/missing", [this](const httplib::Request&, httplib::Response& res) {
      ++server.hits;
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    server.Start();
    java.pluginCalls.clear();
  }

  // Frames until the download has reported its end (bounded, in case it never does).
  void RunUntilCompleted() {
    for (int i = 0; i < 600 && completed.empty(); ++i) host.RunFrame();
  }

  Server server;
  // Destroyed before the server, so no kept-alive connection makes the server's stop wait.
  Engine::HttpClient client;
  std::string body = std::string(200 * 1024, 'm') + "end";
  MinecraftPlugin* plugin = nullptr;
  std::vector<float> progress;
  std::vector<double> progressTimes;
  std::vector<bool> completed;
};

TEST_F(MinecraftPluginDownloadTest, AnExistingFileIsAppliedAtOnceWithoutADownload) {
  Write(Addons() + "there.mcpack", "already here");
  prefs.SetString("lastModName", "previous");
  plugin->AddModFromNetwork(server.Url("/mod"), "there.mcpack");
  ASSERT_EQ(java.pluginCalls.size(), 1u);
  EXPECT_THAT(java.pluginCalls[0].args, ElementsAre(Addons() + "there.mcpack", "", Provider()));
  host.RunFrames(10);
  EXPECT_EQ(server.hits, 0);
  EXPECT_TRUE(progress.empty());
  EXPECT_TRUE(completed.empty());
  EXPECT_EQ(prefs.GetString("lastModName"), "previous");
  EXPECT_EQ(Read(Addons() + "there.mcpack"), "already here");
}

// Completed(true) comes first, while "lastModName" is still unset and before "ApplyMod"; the file
// is already in place by then.
TEST_F(MinecraftPluginDownloadTest, ASuccessfulDownloadReportsThenRemembersThenApplies) {
  std::vector<std::string> seenAtCompletion;
  plugin->OnDownloadCompleted.AddListener([&](bool) {
    seenAtCompletion.push_back(prefs.HasKey("lastModName") ? "lastModName set" : "lastModName unset");
    seenAtCompletion.push_back(std::to_string(java.Count("ApplyMod")) + " ApplyMod");
    seenAtCompletion.push_back(Read(Addons() + "net.mcpack") == body ? "file written" : "file missing");
  });
  plugin->AddModFromNetwork(server.Url("/mod"), "net.mcpack");
  EXPECT_TRUE(java.pluginCalls.empty());
  RunUntilCompleted();
  EXPECT_EQ(completed, std::vector<bool>{true});
  EXPECT_THAT(seenAtCompletion, ElementsAre("lastModName unset", "0 ApplyMod", "file written"));
  EXPECT_EQ(prefs.GetString("lastModName"), "net.mcpack");
  ASSERT_EQ(java.pluginCalls.size(), 1u);
  EXPECT_THAT(java.pluginCalls[0].args, ElementsAre(Addons() + "net.mcpack", "", Provider()));
  EXPECT_THAT(AddonsListing(), ElementsAre("net.mcpack"));
  for (float p : progress) EXPECT_TRUE(p >= 0 && p <= 1) << p;
}

TEST_F(MinecraftPluginDownloadTest, AFailedDownloadWritesNothingAndAppliesNothing) {
  struct Case {
    const char* name;
    std::string url;
    std::size_t bodyLimit;
    const char* logged;
  };
  const std::string refused = RefusedLoopbackUrl("/mod");

  const Case cases[] = {
      {"protocol error", server.Url("/missing"), 0, "404"},
      {"connection error", refused, 0, ""},
      {"body over the size limit (data processing error)", server.Url("/mod"), 1024, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::HttpSettings settings;
    if (c.bodyLimit) settings.maxBodyBytes = c.bodyLimit;
    Engine::HttpClient limited(settings);
    Engine::HttpClient::SetShared(&limited);
    completed.clear();
    log.Clear();
    prefs.SetString("lastModName", "previous");
    plugin->AddModFromNetwork(c.url, "net.mcpack");
    RunUntilCompleted();
    Engine::HttpClient::SetShared(&client);
    EXPECT_EQ(completed, std::vector<bool>{false});
    EXPECT_FALSE(fs::exists(Addons() + "net.mcpack"));
    EXPECT_EQ(java.Count("ApplyMod"), 0);
    EXPECT_EQ(prefs.GetString("lastModName"), "previous");
    auto infos = log.Messages(Engine::LogLevel::Info);
    ASSERT_FALSE(infos.empty());
    EXPECT_THAT(infos.back(), HasSubstr(c.logged));
  }
}

TEST_F(MinecraftPluginDownloadTest, ADownloadDoneBeforeItsFirstCheckRaisesNoProgress) {
  Write(root / "local.mcpack", "local bytes");
  plugin->AddModFromNetwork("file://" + (root / "local.mcpack").string(), "local.mcpack");
  EXPECT_EQ(completed, std::vector<bool>{true});  // within the call: the routine's first step
  EXPECT_TRUE(progress.empty());
  EXPECT_EQ(Read(Addons() + "local.mcpack"), "local bytes");
  EXPECT_EQ(java.Count("ApplyMod"), 1);
}

// On a real clock, with a server that sends its body over about half a second, progress comes at
// most every 0.1 s and never goes back.
TEST_F(MinecraftPluginDownloadTest, ProgressIsReportedAtMostEveryTenthOfASecond) {
  Server slow;
  const std::size_t chunk = 4096, chunks = 10;
  slow.Raw().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(chunk * chunks, "application/octet-stream",
                             [chunk](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               std::this_thread::sleep_for(50ms);
                               std::string data(chunk, char('a' + offset / chunk));
                               sink.write(data.data(), data.size());
                               return true;
                             });
  });
  slow.Start();
  Engine::Host realHost(std::make_unique<Engine::RealClock>());
  Prepare(realHost);
  Engine::HttpClient slowClient;
  Engine::HttpClient::SetShared(&slowClient);
  MinecraftPlugin* realPlugin = MinecraftPlugin::Instance();
  realPlugin->OnDownloadProgress.AddListener([this](float p) {
    progress.push_back(p);
    progressTimes.push_back(Engine::Time::time());
  });
  realPlugin->OnDownloadCompleted.AddListener([this](bool ok) { completed.push_back(ok); });
  realPlugin->AddModFromNetwork(slow.Url("/slow"), "slow.mcpack");
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (completed.empty() && std::chrono::steady_clock::now() < deadline) {
    realHost.RunFrame();
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_EQ(completed, std::vector<bool>{true});
  ASSERT_GE(progress.size(), 2u);
  for (std::size_t i = 1; i < progress.size(); ++i) {
    EXPECT_GE(progressTimes[i] - progressTimes[i - 1], 0.1 - 1e-6) << "report " << i;
    EXPECT_GE(progress[i], progress[i - 1]) << "report " << i;
  }
  EXPECT_EQ(fs::file_size(Addons() + "slow.mcpack"), chunk * chunks);
  realHost.DestroyImmediate(realPlugin->gameObject());
}

}  // namespace
