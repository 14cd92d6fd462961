// The state of one request, shared by HttpRequest and the HttpClient that runs it. Internal to
// qf_net.
#pragma once

#include <curl/curl.h>

#include <optional>

#include "platform/host/OutsideWork.h"
#include "platform/net/HttpRequest.h"

namespace Engine {

struct HttpRequest::Transfer {
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
  }

  // Ends the request with an outcome; releases the outside-work token.
  void Complete(HttpResult outcome, std::string reason) {
    result = outcome;
    error = std::move(reason);
    done = true;
    progress = 1;
    token.reset();
  }

  HttpClient* client = nullptr;  // null once the client is gone
  std::string url;
  CURL* easy = nullptr;          // set while the transfer runs
  bool sent = false;
  bool done = false;
  HttpResult result = HttpResult::InProgress;
  std::string error;
  long responseCode = 0;
  std::vector<std::uint8_t> body;
  float progress = 0;
  std::size_t maxBody = 0;
  bool bodyTooLarge = false;
  bool outOfMemory = false;
  std::string statusLine;  // the last "HTTP/..." line received
  std::optional<OutsideWork::Token> token;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

}  // namespace Engine
