#include "platform/net/HttpRequest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LoopbackServer.h"
#include "platform/host/Host.h"
#include "platform/host/OutsideWork.h"
#include "platform/net/HttpClient.h"

// The Debian cpp-httplib library is not built for ThreadSanitizer, so the synchronisation between
// its own server threads (statics initialised on one, read on another) is invisible and reported
// as races inside it. Our code shares nothing with those threads but the LoopbackServer's lock.
extern "C" const char* __tsan_default_suppressions() { return "race:libcpp-httplib.so\n"; }

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Engine::HttpClient;
using Engine::HttpRequest;
using Engine::HttpResult;
using Engine::HttpSettings;
using Engine::OutsideWork;
using ::testing::HasSubstr;

constexpr std::size_t kLimit = 64 * 1024;
constexpr std::size_t kDownloadSize = 2 * 1024 * 1024;

std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = char((i * 7 + i / 251) & 0xFF);
  return s;
}


// A proxy set in the environment must not take the loopback requests.
void BypassProxies() { ::setenv("no_proxy", "127.0.0.1,localhost", 1); }

// Adds the handlers every test here uses.
void AddHandlers(LoopbackServer& loopback) {
  httplib::Server& s = loopback.Raw();
  s.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("Hello, world", "text/plain"); });
  s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("no such page", "text/plain");
  });
  s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    res.status = std::stoi(req.matches[1]);
    res.set_content("status page", "text/plain");
  });
  s.Get("/redirect", [](const httplib::Request& req, httplib::Response& res) {
    res.set_redirect(req.get_param_value("to"));
  });
  s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
  s.Get("/bad-gzip", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "gzip");
    res.set_content("this is not gzip data at all", "application/octet-stream");
  });
  s.Get("/large", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(Pattern(kLimit + 1), "application/octet-stream");
  });
  s.Get("/large-chunked", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
      std::string piece(4096, 'x');
      if (offset >= 4 * kLimit) sink.done();
      else sink.write(piece.data(), piece.size());
      return true;
    });
  });
  // kDownloadSize bytes of Pattern() in 16 pieces, 15 ms apart: long enough to watch progress.
  auto download = [](httplib::DataSink& sink, std::size_t offset) {
    static const std::string data = Pattern(kDownloadSize);
    std::this_thread::sleep_for(15ms);
    std::size_t n = std::min<std::size_t>(kDownloadSize / 16, kDownloadSize - offset);
    return sink.write(data.data() + offset, n);
  };
  s.Get("/download", [download](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(kDownloadSize, "application/octet-stream",
                             [download](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               return download(sink, offset);
                             });
  });
  s.Get("/download-chunked", [download](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream", [download](std::size_t offset, httplib::DataSink& sink) {
      if (offset >= kDownloadSize) {
        sink.done();
        return true;
      }
      return download(sink, offset);
    });
  });
  s.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(100ms);
    res.set_content("finally", "text/plain");
  });
  s.Get("/stall", [&loopback](const httplib::Request&, httplib::Response& res) {
    loopback.Stalled();
    res.set_content("too late", "text/plain");
  });
}

class HttpRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpClient::GlobalInit();
    BypassProxies();
    AddHandlers(server_);
    ASSERT_TRUE(server_.Start());
    HttpSettings settings;
    settings.connectTimeout = 2s;
    settings.totalTimeout = 10s;
    settings.maxBodyBytes = kLimit;
    client_ = std::make_unique<HttpClient>(settings);

    dir_ = fs::temp_directory_path() / ("qf-net-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    client_.reset();  // closes its connections before the server stops
    server_.Stop();
    fs::remove_all(dir_);
    EXPECT_EQ(OutsideWork::InFlight(), 0);
  }

  HttpRequest Fetch(const std::string& url) {
    HttpRequest request = HttpRequest::Get(url, *client_);
    request.WaitUntilDone();
    return request;
  }

  LoopbackServer server_;
  Engine::Host host_;  // the clients made in a test are its
  std::unique_ptr<HttpClient> client_;
  fs::path dir_;
};

struct OutcomeCase {
  std::string name;
  std::string url;
  HttpResult result;
  long code;  // -1: not checked
  std::string error;  // a fragment of Error(); empty: Error() must be empty
  std::string body;   // checked when not empty
};

TEST_F(HttpRequestTest, OutcomesAreClassified) {
  const std::string fileBytes = Pattern(5000);
  const fs::path file = dir_ / "pack with space é.mcpack";
  std::ofstream(file, std::ios::binary) << fileBytes;
  const std::string secret = "do not follow here";
  const fs::path secretFile = dir_ / "secret.txt";
  std::ofstream(secretFile) << secret;

  const std::vector<OutcomeCase> cases = {
      {"success", server_.Url("/hello"), HttpResult::Success, 200, "", "Hello, world"},
      {"not found", server_.Url("/missing"), HttpResult::ProtocolError, 404, "HTTP/1.1 404 Not Found", "no such page"},
      {"server error", server_.Url("/status/503"), HttpResult::ProtocolError, 503, "503 Service Unavailable", ""},
      {"just below the error range", server_.Url("/status/399"), HttpResult::Success, 399, "", ""},
      {"redirect followed", server_.Url("/redirect?to=/hello"), HttpResult::Success, 200, "", "Hello, world"},
      {"redirect to a file refused", server_.Url("/redirect?to=file://" + secretFile.string()),
       HttpResult::ConnectionError, -1, "Unsupported protocol", ""},
      {"redirect loop", server_.Url("/loop"), HttpResult::ConnectionError, -1, "redirects", ""},
      {"bad content encoding", server_.Url("/bad-gzip"), HttpResult::DataProcessingError, -1, "Encoding", ""},
      {"announced body over the limit", server_.Url("/large"), HttpResult::DataProcessingError, -1,
       "larger than the limit of 65536 bytes", ""},
      {"chunked body over the limit", server_.Url("/large-chunked"), HttpResult::DataProcessingError, -1,
       "larger than the limit of 65536 bytes", ""},
      {"connection refused", "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/", HttpResult::ConnectionError, 0,
       "Couldn't connect to server", ""},
      {"unknown host", "http://no-such-host.invalid/", HttpResult::ConnectionError, 0, "resolve", ""},
      {"local file", "file://" + fs::path(dir_ / "secret.txt").string(), HttpResult::Success, 0, "", secret},
      {"absolute path with space and accent", file.string(), HttpResult::Success, 0, "", fileBytes},
      {"missing file", "file://" + (dir_ / "absent.mcpack").string(), HttpResult::ConnectionError, 0,
       "Couldn't read a file:// file", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + ": " + c.url);
    HttpRequest request = Fetch(c.url);
    EXPECT_TRUE(request.IsDone());
    EXPECT_EQ(HttpResultName(request.Result()), HttpResultName(c.result)) << request.Error();
    if (c.code >= 0) {
      EXPECT_EQ(request.ResponseCode(), c.code);
    }
    if (c.error.empty()) EXPECT_EQ(request.Error(), "");
    else EXPECT_THAT(request.Error(), HasSubstr(c.error));
    if (!c.body.empty()) {
      EXPECT_EQ(request.Text(), c.body);
    }
    if (c.body != secret) {
      EXPECT_THAT(request.Text(), ::testing::Not(HasSubstr(secret)));
    }
    EXPECT_EQ(request.Progress(), 1.0f);
    EXPECT_EQ(OutsideWork::InFlight(), 0);
  }
}

TEST_F(HttpRequestTest, UnusableUrlsCompleteAtOnceInSend) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ftp://127.0.0.1/pack.mcpack", "Unsupported URL scheme \"ftp\""},
      {"FTP://127.0.0.1/pack.mcpack", "Unsupported URL scheme \"ftp\""},
      {"mailto:someone@example.com", "Unsupported URL scheme \"mailto\""},
      {"javascript:alert(1)", "Unsupported URL scheme \"javascript\""},
      {"", "Malformed URL"},
      {"http://", "Malformed URL"},
      {"not a url", "Malformed URL"},
      {"file://otherhost/etc/hostname", "Malformed URL"},
  };
  for (const auto& [url, error] : cases) {
    SCOPED_TRACE(url);
    HttpRequest request = HttpRequest::Get(url, *client_);
    EXPECT_FALSE(request.IsDone());
    EXPECT_NO_THROW(request.Send());
    EXPECT_TRUE(request.IsDone());
    EXPECT_EQ(HttpResultName(request.Result()), "ConnectionError");
    EXPECT_THAT(request.Error(), HasSubstr(error));
    EXPECT_EQ(OutsideWork::InFlight(), 0);
    EXPECT_EQ(client_->ActiveCount(), 0);
  }
}

TEST_F(HttpRequestTest, AStalledServerHitsTheTotalTimeLimit) {
  HttpSettings settings = client_->Settings();
  settings.totalTimeout = 300ms;
  client_->SetSettings(settings);
  auto start = std::chrono::steady_clock::now();
  HttpRequest request = Fetch(server_.Url("/stall"));
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(HttpResultName(request.Result()), "ConnectionError");
  EXPECT_THAT(request.Error(), HasSubstr("Timeout was reached"));
  EXPECT_GE(elapsed, 250ms);
  EXPECT_LT(elapsed, 3s);
}

TEST_F(HttpRequestTest, ProgressRisesToOneAndNeverFalls) {
  HttpSettings settings = client_->Settings();
  settings.maxBodyBytes = 4 * kDownloadSize;
  client_->SetSettings(settings);
  for (bool announced : {true, false}) {
    SCOPED_TRACE(announced ? "with Content-Length" : "chunked");
    HttpRequest request = HttpRequest::Get(server_.Url(announced ? "/download" : "/download-chunked"), *client_);
    EXPECT_EQ(request.Progress(), 0.0f);
    request.Send();
    std::vector<float> samples{request.Progress()};
    while (!request.IsDone()) {
      client_->Pump(5ms);
      samples.push_back(request.Progress());
    }
    ASSERT_EQ(HttpResultName(request.Result()), "Success") << request.Error();
    EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end())) << ::testing::PrintToString(samples);
    EXPECT_EQ(samples.back(), 1.0f);
    auto between = std::count_if(samples.begin(), samples.end(), [](float p) { return p > 0 && p < 1; });
    // The server paces 16 pieces; a busy machine may deliver several at once, but not all.
    if (announced) EXPECT_GE(between, 1) << "progress should show intermediate values";
    else EXPECT_EQ(between, 0) << "without a length there is nothing to measure against";
    EXPECT_EQ(request.Text(), Pattern(kDownloadSize));
  }
}

TEST_F(HttpRequestTest, TheOutsideWorkTokenLastsUntilDoneOrDestroyed) {
  EXPECT_EQ(OutsideWork::InFlight(), 0);
  {
    HttpRequest unsent = HttpRequest::Get(server_.Url("/hello"), *client_);
    EXPECT_EQ(OutsideWork::InFlight(), 0);
  }
  HttpRequest request = HttpRequest::Get(server_.Url("/slow"), *client_);
  request.Send();
  EXPECT_EQ(OutsideWork::InFlight(), 1);
  // What a headless host does while outside work is in flight: wait, letting the pump step it.
  OutsideWork::WaitIdle();
  EXPECT_TRUE(request.IsDone());
  EXPECT_EQ(request.Text(), "finally");
  EXPECT_EQ(OutsideWork::InFlight(), 0);

  {
    HttpRequest stalled = HttpRequest::Get(server_.Url("/stall"), *client_);
    stalled.Send();
    for (int frame = 0; frame < 5; ++frame) client_->Step();
    EXPECT_FALSE(stalled.IsDone());
    EXPECT_EQ(OutsideWork::InFlight(), 1);
    EXPECT_EQ(client_->ActiveCount(), 1);
  }
  EXPECT_EQ(OutsideWork::InFlight(), 0);
  EXPECT_EQ(client_->ActiveCount(), 0);
  EXPECT_EQ(Fetch(server_.Url("/hello")).Text(), "Hello, world") << "the client still works";
}

TEST_F(HttpRequestTest, RequestsMoveAndRunSideBySide) {
  std::vector<HttpRequest> requests;
  for (int i = 0; i < 12; ++i) {
    requests.push_back(HttpRequest::Get(server_.Url(i % 3 ? "/hello" : "/missing"), *client_));
    requests.back().Send();
  }
  // Send steps the client, so a few may already be done; each unfinished one holds a token.
  EXPECT_EQ(OutsideWork::InFlight(), std::count_if(requests.begin(), requests.end(), [](auto& r) { return !r.IsDone(); }));
  auto deadline = std::chrono::steady_clock::now() + 10s;
  auto allDone = [&] { return std::all_of(requests.begin(), requests.end(), [](auto& r) { return r.IsDone(); }); };
  while (!allDone() && std::chrono::steady_clock::now() < deadline) {
    HttpClient::StepAll();  // the frame loop's call
    std::this_thread::sleep_for(1ms);
  }
  for (std::size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(requests[i].ResponseCode(), i % 3 ? 200 : 404);
    EXPECT_EQ(HttpResultName(requests[i].Result()), i % 3 ? "Success" : "ProtocolError");
  }

  HttpRequest moved = std::move(requests[1]);
  EXPECT_EQ(moved.Text(), "Hello, world");
  EXPECT_FALSE(requests[1].IsDone());  // moved-from: inert, and safe to use
  requests[1].Send();
  requests[1].WaitUntilDone();

  // WaitUntilDone sends a request that was not sent yet.
  HttpRequest lazy = HttpRequest::Get(server_.Url("/hello"), *client_);
  lazy.WaitUntilDone();
  EXPECT_EQ(lazy.Text(), "Hello, world");
}

TEST_F(HttpRequestTest, DestroyingTheClientEndsItsTransfers) {
  HttpRequest running = HttpRequest::Get(server_.Url("/stall"), *client_);
  running.Send();
  HttpRequest unsent = HttpRequest::Get(server_.Url("/hello"), *client_);
  EXPECT_EQ(OutsideWork::InFlight(), 1);
  client_.reset();
  EXPECT_TRUE(running.IsDone());
  EXPECT_EQ(HttpResultName(running.Result()), "ConnectionError");
  EXPECT_THAT(running.Error(), HasSubstr("shut down"));
  EXPECT_EQ(OutsideWork::InFlight(), 0);
  unsent.Send();
  EXPECT_EQ(HttpResultName(unsent.Result()), "ConnectionError");
  unsent.WaitUntilDone();  // returns at once
}

TEST_F(HttpRequestTest, TheSharedClientServesPlainGets) {
  HttpClient::SetShared(client_.get());
  HttpRequest request = HttpRequest::Get(server_.Url("/hello"));
  request.WaitUntilDone();
  EXPECT_EQ(request.Text(), "Hello, world");
  HttpClient::SetShared(nullptr);
  EXPECT_NE(&HttpClient::Shared(), client_.get());
  // A request that can finish at once (a local file) is done when Send returns.
  HttpRequest local = HttpRequest::Get("/proc/self/stat");
  local.Send();
  EXPECT_TRUE(local.IsDone());
  EXPECT_EQ(HttpResultName(local.Result()), "Success");
}

// TLS against a loopback server with a certificate made for the test.
class HttpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpClient::GlobalInit();
    BypassProxies();
    dir_ = fs::temp_directory_path() / ("qf-net-tls-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    if (!MakeCertificate("ip", "IP:127.0.0.1") || !MakeCertificate("dns", "DNS:quillfen.test"))
      GTEST_SKIP() << "openssl could not make a test certificate";
    auto server = std::make_unique<httplib::SSLServer>(Path("ip.crt").c_str(), Path("ip.key").c_str());
    ASSERT_TRUE(server->is_valid());
    server_ = std::make_unique<LoopbackServer>(std::move(server));
    AddHandlers(*server_);
    ASSERT_TRUE(server_->Start());
  }
  void TearDown() override {
    server_.reset();
    fs::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  bool MakeCertificate(const std::string& name, const std::string& altName) {
    std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=quillfen-test"
                          " -addext subjectAltName=" + altName + " -keyout " + Path(name + ".key") +
                          " -out " + Path(name + ".crt") + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }
  HttpRequest Fetch(const std::string& url, const std::string& caFile) {
    HttpSettings settings;
    settings.connectTimeout = 2s;
    settings.totalTimeout = 10s;
    settings.caFile = caFile;
    HttpClient client(settings);
    HttpRequest request = HttpRequest::Get(url, client);
    request.WaitUntilDone();
    return request;
  }

  fs::path dir_;
  std::unique_ptr<LoopbackServer> server_;
};

TEST_F(HttpsTest, PeerAndHostAreVerified) {
  HttpRequest untrusted = Fetch(server_->Url("/hello", "https"), "");
  EXPECT_EQ(HttpResultName(untrusted.Result()), "ConnectionError");
  EXPECT_THAT(untrusted.Error(), HasSubstr("certificate"));

  HttpRequest trusted = Fetch(server_->Url("/hello", "https"), Path("ip.crt"));
  EXPECT_EQ(HttpResultName(trusted.Result()), "Success") << trusted.Error();
  EXPECT_EQ(trusted.Text(), "Hello, world");

  // Trusted, but made out to another name: the host check refuses it.
  LoopbackServer otherName(std::make_unique<httplib::SSLServer>(Path("dns.crt").c_str(), Path("dns.key").c_str()));
  AddHandlers(otherName);
  ASSERT_TRUE(otherName.Start());
  HttpRequest wrongHost = Fetch(otherName.Url("/hello", "https"), Path("dns.crt"));
  EXPECT_EQ(HttpResultName(wrongHost.Result()), "ConnectionError");
  EXPECT_THAT(wrongHost.Error(), HasSubstr("127.0.0.1"));

  // A bare host is fetched over https.
  HttpRequest bare = Fetch("127.0.0.1:" + std::to_string(server_->Port()) + "/hello", Path("ip.crt"));
  EXPECT_EQ(HttpResultName(bare.Result()), "Success") << bare.Error();
}

}  // namespace
