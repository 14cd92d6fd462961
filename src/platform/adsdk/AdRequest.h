// An ad request of the AdKit SDK: extra key-value parameters sent with a load ("npa" = "1" asks
// for non-personalized ads). Plain value; any thread.
//
//   AdKit::InterstitialAd::Load(AdRequest().AddExtra("npa", isAdmobNpa));
#pragma once

#include <map>
#include <string>

namespace Engine {

class AdRequest {
 public:
  AdRequest& AddExtra(std::string key, std::string value) {
    extras_[std::move(key)] = std::move(value);
    return *this;
  }
  const std::map<std::string, std::string>& Extras() const { return extras_; }
  // "key=value" pairs separated by spaces, sorted by key; for records and logs.
  std::string Describe() const {
    std::string out;
    for (const auto& [k, v] : extras_) {
      if (!out.empty()) out += ' ';
      out += k + "=" + v;
    }
    return out;
  }

 private:
  std::map<std::string, std::string> extras_;
};

// Why a load failed.
struct LoadAdError {
  int code = 3;  // 2 network error, 3 no fill
  std::string message;
};

}  // namespace Engine
