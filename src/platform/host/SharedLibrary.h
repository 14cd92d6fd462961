// A shared library opened the first time one of its functions is wanted, not at start-up: the
// window starts without the libraries (and their own dependencies) of facilities that a default
// run does not use, such as the HTTP client, the sound mixer or the decoders of picture formats
// other than PNG. The functions those facilities call are defined beside each (CurlLibrary.cpp,
// MixerLibrary.cpp, ImageLibrary.cpp) and forward to the library through this class.
//
// Any thread; the library is opened once (a failure is logged once, as a warning) and kept open
// for the life of the process.
//
//   static SharedLibrary curl("libcurl.so.4", "the HTTP client");
//   auto init = curl.Function<CURL* (*)()>("curl_easy_init");   // nullptr when unavailable
#pragma once

#include <mutex>
#include <string>

namespace Engine {

class SharedLibrary {
 public:
  SharedLibrary(const char* soname, const char* purpose) : soname_(soname), purpose_(purpose) {}
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The function named `name`, opening the library first; nullptr when the library or the
  // function is not there.
  template <typename Fn>
  Fn Function(const char* name) {
    return reinterpret_cast<Fn>(Symbol(name));
  }
  void* Symbol(const char* name);
  // Why the library could not be opened, or "" (also before the first use).
  std::string Error();
  // Whether this process has the library loaded, by this class or otherwise.
  static bool IsLoaded(const char* soname);

 private:
  void Open();

  const char* soname_;
  const char* purpose_;
  std::once_flag once_;
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace Engine
