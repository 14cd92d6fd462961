// One HTTP GET whose response body is collected in memory. Reads http, https and file URLs.
//
// Main thread only. A request is stepped by its HttpClient (the frame loop's HttpClient::Step,
// or the client's pump while a headless host waits for outside work); it holds an
// OutsideWork::Token from Send() until it is done or destroyed. Destroying a request cancels it.
//
//   auto request = Engine::HttpRequest::Get(url);
//   request.Send();
//   ... later frames: if (request.IsDone() && request.Result() == HttpResult::Success) use(request.Text());
//
// Outcomes:
//   Success              the transfer completed; for http(s) with a status below 400. A file URL
//                        has response code 0.
//   ConnectionError      nothing usable arrived: a malformed URL or a scheme other than http,
//                        https and file (completed in Send, without a transfer), DNS failure,
//                        refused connection, a time limit, a TLS failure (the peer and host are
//                        always verified), a redirect to another scheme, too many redirects, a
//                        missing or unreadable local file.
//   ProtocolError        the server answered with a status of 400 or more; the body is kept and
//                        Error() is the status line ("HTTP/1.1 404 Not Found").
//   DataProcessingError  the response could not be taken in: a body over the size limit, a bad
//                        content encoding, memory exhausted.
//
// URLs: "http://", "https://" and "file://" URLs as usual; an absolute path ("/data/x.mcpack") is
// read as a local file; a bare host without a scheme ("example.com") is fetched over https.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class HttpClient;

enum class HttpResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

std::string_view HttpResultName(HttpResult result);

class HttpRequest {
 public:
  // A GET for `url` on the shared client, or on `client` (which must outlive the request's
  // transfer; a client destroyed first ends its transfers with ConnectionError).
  static HttpRequest Get(std::string url);
  static HttpRequest Get(std::string url, HttpClient& client);

  HttpRequest(HttpRequest&& other) noexcept;
  HttpRequest& operator=(HttpRequest&& other) noexcept;
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;
  ~HttpRequest();

  // Starts the transfer and steps the client once, so a local file may be done on return. A
  // second call does nothing.
  void Send();
  // Sends if not yet sent, then blocks, stepping the transfers itself, until this one is done.
  // Bounded by the client's time limits.
  void WaitUntilDone();

  bool IsSent() const;
  bool IsDone() const;
  // 0 to 1: received bytes over the announced length; stays 0 while the length is unknown;
  // 1 once done. Never decreases.
  float Progress() const;
  HttpResult Result() const;
  // Empty on success; otherwise a readable reason ("Couldn't connect to server (...)").
  const std::string& Error() const;
  // The final HTTP status; 0 for file URLs and when no response arrived.
  long ResponseCode() const;
  // The body received so far (complete once done).
  const std::vector<std::uint8_t>& Bytes() const;
  std::string Text() const;
  const std::string& Url() const;

  struct Transfer;

 private:
  explicit HttpRequest(std::unique_ptr<Transfer> transfer);
  void Release();

  std::unique_ptr<Transfer> transfer_;
};

}  // namespace Engine
