#include "platform/net/HttpRequest.h"

#include <chrono>

#include "platform/host/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpTransfer.h"

namespace Engine {

std::string_view HttpResultName(HttpResult result) {
  switch (result) {
    case HttpResult::InProgress: return "InProgress";
    case HttpResult::Success: return "Success";
    case HttpResult::ConnectionError: return "ConnectionError";
    case HttpResult::ProtocolError: return "ProtocolError";
    case HttpResult::DataProcessingError: return "DataProcessingError";
  }
  return "?";
}

HttpRequest HttpRequest::Get(std::string url) { return Get(std::move(url), HttpClient::Shared()); }

HttpRequest HttpRequest::Get(std::string url, HttpClient& client) {
  auto transfer = std::make_unique<Transfer>();
  transfer->url = std::move(url);
  client.Register(*transfer);
  return HttpRequest(std::move(transfer));
}

HttpRequest::HttpRequest(std::unique_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}

HttpRequest::HttpRequest(HttpRequest&& other) noexcept = default;

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
  if (this != &other) {
    Release();
    transfer_ = std::move(other.transfer_);
  }
  return *this;
}

HttpRequest::~HttpRequest() { Release(); }

void HttpRequest::Release() {
  if (!transfer_) return;
  if (transfer_->client) transfer_->client->Forget(*transfer_);
  transfer_.reset();
}

void HttpRequest::Send() {
  if (!transfer_) return;
  Transfer& t = *transfer_;
  if (t.sent) {
    Log::Warning("HttpRequest::Send called again for a request that was already sent");
    return;
  }
  t.sent = true;
  if (!t.client) {
    t.Complete(HttpResult::ConnectionError, "The HTTP client was shut down");
    return;
  }
  t.client->Start(t);
}

void HttpRequest::WaitUntilDone() {
  if (!transfer_) return;
  if (!transfer_->sent) Send();
  while (!transfer_->done && transfer_->client) transfer_->client->Pump(std::chrono::milliseconds(50));
}

bool HttpRequest::IsSent() const { return transfer_ && transfer_->sent; }

bool HttpRequest::IsDone() const { return transfer_ && transfer_->done; }

float HttpRequest::Progress() const { return transfer_ ? transfer_->progress : 0.0f; }

HttpResult HttpRequest::Result() const { return transfer_ ? transfer_->result : HttpResult::InProgress; }

const std::string& HttpRequest::Error() const {
  static const std::string none;
  return transfer_ ? transfer_->error : none;
}

long HttpRequest::ResponseCode() const { return transfer_ ? transfer_->responseCode : 0; }

const std::vector<std::uint8_t>& HttpRequest::Bytes() const {
  static const std::vector<std::uint8_t> none;
  return transfer_ ? transfer_->body : none;
}

std::string HttpRequest::Text() const {
  const auto& bytes = Bytes();
  return std::string(bytes.begin(), bytes.end());
}

const std::string& HttpRequest::Url() const {
  static const std::string none;
  return transfer_ ? transfer_->url : none;
}

}  // namespace Engine
