#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <unordered_set>

#include <fmt/format.h>

#include "platform/host/Log.h"
#include "platform/host/OutsideWork.h"
#include "platform/host/PerHost.h"
#include "platform/net/HttpTransfer.h"
#include "platform/text/Ascii.h"

namespace Engine {

using Transfer = HttpRequest::Transfer;

// The clients of one host: the one its app uses, and every one made while it runs (for the
// outside-work pump and StepAll). Clients hold it weakly: one may outlive its host.
struct HttpClients {
  HttpClient* shared = nullptr;
  std::vector<HttpClient*> live;
  std::unique_ptr<HttpClient> builtIn;  // last: its destructor may look the set up
};

struct HttpClient::State {
  CURLM* multi = nullptr;
  HttpSettings settings;
  std::unordered_set<Transfer*> requests;  // every request made on this client
  std::vector<Transfer*> active;           // sent and not yet done
  std::weak_ptr<HttpClients> clients;      // of the host it was made on
};

namespace {

constexpr const char* kAllowedSchemes = "http,https,file";
constexpr const char* kRedirectSchemes = "http,https";

// Late: app state may still send or cancel requests while the host goes.
PerHost<std::shared_ptr<HttpClients>, Host::Teardown::Late> clientsOfHost;

std::shared_ptr<HttpClients> ClientsOf(Host& host) {
  auto& slot = clientsOfHost.For(host);
  if (!slot) slot = std::make_shared<HttpClients>();
  return slot;
}

std::shared_ptr<HttpClients> CurrentClients() {
  auto* slot = clientsOfHost.Find();
  return slot ? *slot : nullptr;
}

std::string PercentEncodePath(std::string_view path) {
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
      out += char(c);
    else
      out += fmt::format("%{:02X}", c);
  }
  return out;
}

// Turns the caller's text into the URL to fetch, or explains why it cannot be fetched.
bool NormalizeUrl(const std::string& text, std::string& url, std::string& error) {
  if (text.empty()) {
    error = "Malformed URL: the URL is empty";
    return false;
  }
  std::string candidate;
  if (text.front() == '/') {
    candidate = "file://" + PercentEncodePath(text);
  } else {
    std::size_t end = 0;
    if (std::isalpha(static_cast<unsigned char>(text[0])))
      while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '+' ||
                                   text[end] == '-' || text[end] == '.'))
        ++end;
    bool hasScheme = end > 0 && end < text.size() && text[end] == ':';
    if (hasScheme && text.compare(end + 1, 2, "//") == 0) {
      candidate = text;
    } else if (hasScheme && !(end + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[end + 1])))) {
      // "mailto:x", "data:...": a scheme, not a host followed by a port.
      error = fmt::format("Unsupported URL scheme \"{}\": only http, https and file URLs can be read",
                          Ascii::Lower(text.substr(0, end)));
      return false;
    } else {
      candidate = "https://" + text;  // a bare host, optionally with a port and a path
    }
  }

  CURLU* parsed = curl_url();
  if (!parsed) {
    error = "Out of memory while parsing the URL";
    return false;
  }
  bool ok = false;
  CURLUcode rc = curl_url_set(parsed, CURLUPART_URL, candidate.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) {
    error = fmt::format("Malformed URL: {}", curl_url_strerror(rc));
  } else {
    char* scheme = nullptr;
    char* full = nullptr;
    if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
        curl_url_get(parsed, CURLUPART_URL, &full, 0) != CURLUE_OK) {
      error = "Malformed URL";
    } else if (std::string s = Ascii::Lower(scheme); s != "http" && s != "https" && s != "file") {
      error = fmt::format("Unsupported URL scheme \"{}\": only http, https and file URLs can be read", s);
    } else {
      url = full;
      ok = true;
    }
    curl_free(scheme);
    curl_free(full);
  }
  curl_url_cleanup(parsed);
  return ok;
}

std::string CurlErrorText(CURLcode code, const char* buffer) {
  std::string text = curl_easy_strerror(code);
  std::string detail = buffer;
  while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
  if (std::string suffix = ": " + text; detail.ends_with(suffix)) detail.resize(detail.size() - suffix.size());
  if (!detail.empty() && detail != text) text += fmt::format(" ({})", detail);
  return text;
}

std::string_view ReasonPhrase(long status) {
  switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 410: return "Gone";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return status < 500 ? "Client Error" : "Server Error";
  }
}

// "HTTP/1.1 404 Not Found" as received; HTTP/2 has no reason phrase, so one is added.
std::string StatusText(const Transfer& t) {
  std::string line = t.statusLine;
  std::string code = std::to_string(t.responseCode);
  if (line.empty()) return fmt::format("HTTP {} {}", code, ReasonPhrase(t.responseCode));
  if (line.ends_with(" " + code) || line.ends_with(" " + code + " "))
    return fmt::format("{} {}", line.substr(0, line.find_last_not_of(' ') + 1), ReasonPhrase(t.responseCode));
  return line;
}

void Classify(Transfer& t, CURLcode code) {
  if (code == CURLE_OK) {
    // Without CURLOPT_FAILONERROR an error status is a completed transfer; it is an error here.
    if (t.responseCode >= 400) t.Complete(HttpResult::ProtocolError, StatusText(t));
    else t.Complete(HttpResult::Success, "");
    return;
  }
  if (t.bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    t.Complete(HttpResult::DataProcessingError,
               fmt::format("The response is larger than the limit of {} bytes", t.maxBody));
    return;
  }
  switch (code) {
    case CURLE_WRITE_ERROR:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_OUT_OF_MEMORY:
      t.Complete(HttpResult::DataProcessingError,
                 t.outOfMemory ? "Out of memory while receiving the response" : CurlErrorText(code, t.errorBuffer));
      return;
    default:
      t.Complete(HttpResult::ConnectionError, CurlErrorText(code, t.errorBuffer));
      return;
  }
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (n > t.maxBody - std::min(t.maxBody, t.body.size())) {
    t.bodyTooLarge = true;
    return 0;
  }
  try {
    if (t.body.empty()) {
      curl_off_t length = -1;
      if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
        t.body.reserve(std::min<std::size_t>(std::size_t(length), t.maxBody));
    }
    t.body.insert(t.body.end(), data, data + n);
  } catch (const std::bad_alloc&) {
    t.outOfMemory = true;
    return 0;
  }
  return n;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    t.statusLine = line;
  }
  return size * count;
}

int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  if (total > 0) t.progress = std::max(t.progress, float(std::min(1.0, double(now) / double(total))));
  return 0;
}

// Configures the easy handle; returns the first failure.
CURLcode Configure(Transfer& t, const std::string& url, const HttpSettings& s) {
  CURL* e = t.easy;
  CURLcode rc = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (rc == CURLE_OK) rc = curl_easy_setopt(e, option, value);
  };
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_PRIVATE, static_cast<void*>(&t));
  set(CURLOPT_ERRORBUFFER, t.errorBuffer);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_HTTPGET, 1L);
  set(CURLOPT_PROTOCOLS_STR, kAllowedSchemes);
  set(CURLOPT_REDIR_PROTOCOLS_STR, kRedirectSchemes);
  set(CURLOPT_DEFAULT_PROTOCOL, "https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, s.maxRedirects);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!s.caFile.empty()) set(CURLOPT_CAINFO, s.caFile.c_str());
  set(CURLOPT_CONNECTTIMEOUT_MS, long(s.connectTimeout.count()));
  set(CURLOPT_TIMEOUT_MS, long(s.totalTimeout.count()));
  set(CURLOPT_ACCEPT_ENCODING, "");
  set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(s.maxBodyBytes));
  set(CURLOPT_USERAGENT, s.userAgent.c_str());
  set(CURLOPT_WRITEFUNCTION, OnBody);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
  set(CURLOPT_HEADERFUNCTION, OnHeader);
  set(CURLOPT_HEADERDATA, static_cast<void*>(&t));
  set(CURLOPT_XFERINFOFUNCTION, OnProgress);
  set(CURLOPT_XFERINFODATA, static_cast<void*>(&t));
  set(CURLOPT_NOPROGRESS, 0L);
  return rc;
}

void PumpLiveClients() {
  auto clients = CurrentClients();
  if (!clients) return;
  bool waited = false;
  for (HttpClient* client : clients->live) {
    if (client->ActiveCount() == 0) continue;
    // Only the first busy client may wait; the others are stepped at once.
    client->Pump(std::chrono::milliseconds(waited ? 0 : 10));
    waited = true;
  }
}

}  // namespace

void HttpClient::GlobalInit() {
  static std::once_flag once;  // per process: libcurl's own init
  std::call_once(once, [] {
    if (CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK)
      Log::Error(fmt::format("HTTP: libcurl could not be initialized: {}", curl_easy_strerror(rc)));
  });
}

HttpClient::HttpClient(HttpSettings settings) : state_(std::make_unique<State>()) {
  GlobalInit();
  state_->settings = std::move(settings);
  state_->multi = curl_multi_init();
  if (!state_->multi) Log::Error("HTTP: libcurl could not create a transfer set; requests will fail");
  // A client made with no host running is stepped by its owner alone.
  if (Host::HasCurrent()) {
    auto clients = ClientsOf(Host::Current());
    clients->live.push_back(this);
    state_->clients = clients;
    OutsideWork::SetPump(PumpLiveClients);
  }
}

HttpClient::~HttpClient() {
  if (auto clients = state_->clients.lock()) {
    std::erase(clients->live, this);
    if (clients->shared == this) clients->shared = nullptr;
  }
  for (Transfer* t : state_->active) {
    curl_multi_remove_handle(state_->multi, t->easy);
    curl_easy_cleanup(t->easy);
    t->easy = nullptr;
    t->Complete(HttpResult::ConnectionError, "The HTTP client was shut down");
  }
  state_->active.clear();
  for (Transfer* t : state_->requests) t->client = nullptr;
  if (state_->multi) curl_multi_cleanup(state_->multi);
}

void HttpClient::SetSettings(HttpSettings settings) { state_->settings = std::move(settings); }

const HttpSettings& HttpClient::Settings() const { return state_->settings; }

int HttpClient::ActiveCount() const { return int(state_->active.size()); }

void HttpClient::Register(Transfer& transfer) {
  transfer.client = this;
  state_->requests.insert(&transfer);
}

void HttpClient::Start(Transfer& t) {
  std::string url, error;
  if (!NormalizeUrl(t.url, url, error)) {
    t.Complete(HttpResult::ConnectionError, std::move(error));
    return;
  }
  if (!state_->multi || !(t.easy = curl_easy_init())) {
    t.Complete(HttpResult::ConnectionError, "HTTP transfers are unavailable (libcurl could not be initialized)");
    return;
  }
  t.maxBody = state_->settings.maxBodyBytes;
  CURLcode rc = Configure(t, url, state_->settings);
  CURLMcode mrc = rc == CURLE_OK ? curl_multi_add_handle(state_->multi, t.easy) : CURLM_OK;
  if (rc != CURLE_OK || mrc != CURLM_OK) {
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
    t.Complete(HttpResult::ConnectionError,
               rc != CURLE_OK ? CurlErrorText(rc, t.errorBuffer) : std::string(curl_multi_strerror(mrc)));
    return;
  }
  t.token.emplace();
  state_->active.push_back(&t);
  Step();
}

void HttpClient::Forget(Transfer& t) {
  if (t.easy) {
    curl_multi_remove_handle(state_->multi, t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
  }
  std::erase(state_->active, &t);
  t.token.reset();
  state_->requests.erase(&t);
  t.client = nullptr;
}

void HttpClient::Step() {
  if (!state_->multi || state_->active.empty()) return;
  int running = 0;
  CURLMcode rc = curl_multi_perform(state_->multi, &running);
  if (rc != CURLM_OK) Log::Error(fmt::format("HTTP: stepping transfers failed: {}", curl_multi_strerror(rc)));
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(state_->multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    CURLcode code = message->data.result;  // `message` is invalid once the handle is removed
    void* user = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &user);
    auto& t = *static_cast<Transfer*>(user);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &t.responseCode);
    curl_multi_remove_handle(state_->multi, easy);
    std::erase(state_->active, &t);
    Classify(t, code);
    curl_easy_cleanup(easy);
    t.easy = nullptr;
  }
}

void HttpClient::StepAll() {
  auto clients = CurrentClients();
  if (!clients) return;
  // A completion may make or destroy a client: step a copy.
  const std::vector<HttpClient*> live = clients->live;
  for (HttpClient* client : live)
    if (std::find(clients->live.begin(), clients->live.end(), client) != clients->live.end()) client->Step();
}

void HttpClient::Pump(std::chrono::milliseconds timeout) {
  if (!state_->multi || state_->active.empty()) return;
  curl_multi_poll(state_->multi, nullptr, 0, int(timeout.count()), nullptr);
  Step();
}

HttpClient& HttpClient::Shared() {
  auto clients = ClientsOf(Host::Current());
  if (clients->shared) return *clients->shared;
  if (!clients->builtIn) clients->builtIn = std::make_unique<HttpClient>();
  return *clients->builtIn;
}

void HttpClient::SetShared(HttpClient* client) { ClientsOf(Host::Current())->shared = client; }

}  // namespace Engine
