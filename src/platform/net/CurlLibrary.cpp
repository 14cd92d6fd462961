// libcurl, opened with the first transfer rather than at start-up: the window's default run makes
// no request (the probe and the configuration download are off unless asked for), and libcurl
// brings a dozen libraries of its own (TLS, LDAP, Kerberos, SSH...) whose loading and set-up
// would delay the first frame. The functions the HTTP client calls are defined here and forward
// to the library (see platform/host/SharedLibrary.h); this file is the only place that knows.
//
// curl_global_init is remembered and run when the library is opened (libcurl 7.84 and later
// initialise thread-safely). A transfer set (curl_multi_init) is only a promise until a
// transfer joins it, so an idle client loads nothing either. Without libcurl every call fails
// the way libcurl reports a failure, and the client reports the request as not made.
#include <curl/curl.h>

#include <atomic>
#include <cstdarg>
#include <mutex>

#include "platform/host/SharedLibrary.h"

namespace {

Engine::SharedLibrary& Library() {
  static Engine::SharedLibrary library("libcurl.so.4", "HTTP client (libcurl)");
  return library;
}

std::atomic<long> initFlags{CURL_GLOBAL_DEFAULT};

// The library's function `name`, after its global initialisation; nullptr without libcurl.
template <typename Fn>
Fn Real(const char* name) {
  static std::once_flag once;
  std::call_once(once, [] {
    if (auto init = Library().Function<CURLcode (*)(long)>("curl_global_init")) init(initFlags.load());
  });
  return Library().Function<Fn>(name);
}

#define QF_CURL(name) \
  static const auto real = Real<decltype(&name)>(#name)

// What curl_multi_init hands out: the real set is made when the first transfer joins.
struct LazyMulti {
  std::mutex mutex;
  CURLM* real = nullptr;
};

CURLM* RealMulti(CURLM* handle) {
  if (!handle) return nullptr;
  auto* lazy = reinterpret_cast<LazyMulti*>(handle);
  std::lock_guard lock(lazy->mutex);
  if (!lazy->real) {
    QF_CURL(curl_multi_init);
    if (real) lazy->real = real();
  }
  return lazy->real;
}

// The set if it is real already; nullptr when no transfer has joined it yet.
CURLM* MultiIfMade(CURLM* handle) {
  if (!handle) return nullptr;
  auto* lazy = reinterpret_cast<LazyMulti*>(handle);
  std::lock_guard lock(lazy->mutex);
  return lazy->real;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
  initFlags = flags;
  // Already loaded (a program that also links it): initialise now, as the caller expects.
  if (Engine::SharedLibrary::IsLoaded("libcurl.so.4")) Real<decltype(&curl_easy_init)>("curl_easy_init");
  return CURLE_OK;
}

CURL* curl_easy_init(void) {
  QF_CURL(curl_easy_init);
  return real ? real() : nullptr;
}

void curl_easy_cleanup(CURL* curl) {
  QF_CURL(curl_easy_cleanup);
  if (real && curl) real(curl);
}

// One argument follows the option; its type is given by the option's number range.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  QF_CURL(curl_easy_setopt);
  if (!real || !curl) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) result = real(curl, option, va_arg(args, long));
  else if (option < CURLOPTTYPE_FUNCTIONPOINT) result = real(curl, option, va_arg(args, void*));
  else if (option < CURLOPTTYPE_OFF_T) result = real(curl, option, va_arg(args, void (*)()));
  else if (option < CURLOPTTYPE_BLOB) result = real(curl, option, va_arg(args, curl_off_t));
  else result = real(curl, option, va_arg(args, void*));
  va_end(args);
  return result;
}

// Every piece of information is written through one pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  QF_CURL(curl_easy_getinfo);
  if (!real || !curl) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, info);
  void* out = va_arg(args, void*);
  va_end(args);
  return real(curl, info, out);
}

const char* curl_easy_strerror(CURLcode code) {
  QF_CURL(curl_easy_strerror);
  return real ? real(code) : "libcurl is not available";
}

void curl_free(void* p) {
  QF_CURL(curl_free);
  if (real && p) real(p);
}

CURLM* curl_multi_init(void) { return reinterpret_cast<CURLM*>(new LazyMulti); }

CURLMcode curl_multi_cleanup(CURLM* multi) {
  if (!multi) return CURLM_BAD_HANDLE;
  CURLMcode result = CURLM_OK;
  if (CURLM* set = MultiIfMade(multi)) {
    QF_CURL(curl_multi_cleanup);
    result = real ? real(set) : CURLM_INTERNAL_ERROR;
  }
  delete reinterpret_cast<LazyMulti*>(multi);
  return result;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
  QF_CURL(curl_multi_add_handle);
  CURLM* set = RealMulti(multi);
  return real && set ? real(set, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
  QF_CURL(curl_multi_remove_handle);
  CURLM* set = MultiIfMade(multi);
  return real && set ? real(set, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  QF_CURL(curl_multi_perform);
  CURLM* set = MultiIfMade(multi);
  if (!set) {
    if (running) *running = 0;
    return multi ? CURLM_OK : CURLM_BAD_HANDLE;
  }
  return real ? real(set, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd extra_fds[], unsigned int extra_nfds, int timeout_ms, int* ret) {
  QF_CURL(curl_multi_poll);
  CURLM* set = RealMulti(multi);
  return real && set ? real(set, extra_fds, extra_nfds, timeout_ms, ret) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
  QF_CURL(curl_multi_info_read);
  CURLM* set = MultiIfMade(multi);
  if (!set || !real) {
    if (left) *left = 0;
    return nullptr;
  }
  return real(set, left);
}

const char* curl_multi_strerror(CURLMcode code) {
  QF_CURL(curl_multi_strerror);
  return real ? real(code) : "libcurl is not available";
}

CURLU* curl_url(void) {
  QF_CURL(curl_url);
  return real ? real() : nullptr;
}

void curl_url_cleanup(CURLU* handle) {
  QF_CURL(curl_url_cleanup);
  if (real && handle) real(handle);
}

CURLUcode curl_url_get(CURLU* handle, CURLUPart what, char** part, unsigned int flags) {
  QF_CURL(curl_url_get);
  return real ? real(handle, what, part, flags) : CURLUE_BAD_HANDLE;
}

CURLUcode curl_url_set(CURLU* handle, CURLUPart what, const char* part, unsigned int flags) {
  QF_CURL(curl_url_set);
  return real ? real(handle, what, part, flags) : CURLUE_BAD_HANDLE;
}

const char* curl_url_strerror(CURLUcode code) {
  QF_CURL(curl_url_strerror);
  return real ? real(code) : "libcurl is not available";
}

}  // extern "C"
