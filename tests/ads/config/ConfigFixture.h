// A fresh host, locator and memory preference store per test, an HTTP client of the test's own
// and a loopback server on 127.0.0.1 with a few fixed answers.
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "ads/AdmobKeysInitializer.h"
#include "ads/InternetHelper.h"
#include "core/ServiceLocator/ServiceLocatorManager.h"
#include "platform/host/Host.h"
#include "platform/host/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/net/LoopbackServer.h"

class ConfigTest : public ::testing::Test {
 protected:
  ConfigTest() {
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    Engine::HttpClient::GlobalInit();
    Engine::PreferenceStore::SetShared(prefs.get());
    Engine::HttpClient::SetShared(client.get());
    server.Raw().Get("/doc", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex);
      ++hits;
      res.set_content(document, "application/json");
    });
    server.Raw().Get("/other", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex);
      ++otherHits;
      res.set_content(R"({"AppId": "other-app"})", "application/json");
    });
    server.Raw().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    EXPECT_TRUE(server.Start());
  }

  // Frames until `done` holds, at most `limit` of them; returns whether it came.
  bool RunUntil(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit && !done(); ++i) host->RunFrame();
    return done();
  }
  void SetDocument(std::string text) {
    std::lock_guard lock(mutex);
    document = std::move(text);
  }
  int Hits() {
    std::lock_guard lock(mutex);
    return hits;
  }
  std::string RefusedUrl() { return RefusedLoopbackUrl("/doc"); }

  LoopbackServer server;
  std::mutex mutex;
  std::string document;
  int hits = 0;
  int otherHits = 0;
  Engine::LogCapture log;
  std::unique_ptr<Engine::PreferenceStore> prefs = std::make_unique<Engine::PreferenceStore>();
  std::unique_ptr<Engine::Host> host = std::make_unique<Engine::Host>();
  // Destroyed before the server, so no kept-alive connection makes the server's stop wait.
  std::unique_ptr<Engine::HttpClient> client = std::make_unique<Engine::HttpClient>();
};
