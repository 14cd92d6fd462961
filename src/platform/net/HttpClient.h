// Runs HTTP requests over one libcurl multi handle, stepped by the frame loop.
//
// Main thread only (libcurl may resolve names on threads of its own). The host calls
// HttpClient::GlobalInit() once at start, before it starts any thread, and StepAll() once per
// frame.
// While a headless host waits for outside work, the pump installed through OutsideWork::SetPump
// (when the first client is made) keeps the transfers of every client moving; time limits are
// real time.
//
//   Engine::HttpClient::GlobalInit();                       // main(), first thing
//   Engine::HttpClient::Shared().SetSettings(settings);     // from the command line
//   Engine::HttpClient::StepAll();                          // every frame
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/net/HttpRequest.h"

namespace Engine {

struct HttpSettings {
  std::chrono::milliseconds connectTimeout{10'000};
  std::chrono::milliseconds totalTimeout{60'000};  // 0: no limit
  std::size_t maxBodyBytes = std::size_t(256) << 20;
  long maxRedirects = 10;
  std::string caFile;  // certificates to trust instead of the system's; empty: the system's
  std::string userAgent = "Quillfen";
};

class HttpClient {
 public:
  // curl_global_init, once per process; later calls do nothing.
  static void GlobalInit();

  explicit HttpClient(HttpSettings settings = {});
  // Ends unfinished transfers with ConnectionError and releases their tokens.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Applies to requests sent afterwards.
  void SetSettings(HttpSettings settings);
  const HttpSettings& Settings() const;

  // Moves every transfer on as far as it can without blocking and completes finished ones.
  void Step();
  // Step() on every client made on the current host (the shared one and any a test made).
  static void StepAll();
  // Waits up to `timeout` for network activity, then steps.
  void Pump(std::chrono::milliseconds timeout);
  // Transfers sent and not yet done.
  int ActiveCount() const;

  // The client the current host's app uses: the one set by SetShared, else one of the host's
  // own, made on first use. Throws InvalidOperationException with no host.
  static HttpClient& Shared();
  // For the current host; nullptr returns to the built-in client. A client that is destroyed
  // stops being shared.
  static void SetShared(HttpClient* client);

 private:
  friend class HttpRequest;
  struct State;

  void Register(HttpRequest::Transfer& transfer);
  void Start(HttpRequest::Transfer& transfer);
  // Cancels the transfer if it runs and drops it from the client (the request is going away).
  void Forget(HttpRequest::Transfer& transfer);

  std::unique_ptr<State> state_;
};

}  // namespace Engine
