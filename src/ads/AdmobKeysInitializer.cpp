#include "ads/AdmobKeysInitializer.h"

#include <nlohmann/json.hpp>

#include "ads/TextDownloader.h"
#include "platform/host/Log.h"
#include "platform/prefs/PreferenceStore.h"

namespace {

constexpr const char* kAdmobKeysPref = "AdmobKeys";

bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

bool AdmobKeysInitializer::ApplyDocument(const std::string& json, Quillfen::AdmobKeysConfigModel& model) {
  if (IsBlank(json)) return true;
  nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return false;
  auto take = [&](const char* name, std::string& field) {
    auto it = document.find(name);
    if (it != document.end() && it->is_string()) field = it->get<std::string>();
  };
  take("Version", model.Version);
  take("AppId", model.AppId);
  take("BannerId", model.BannerId);
  take("InterstitialAdId", model.InterstitialAdId);
  take("RewardedAdId", model.RewardedAdId);
  take("NativeAdId", model.NativeAdId);
  return true;
}

void AdmobKeysInitializer::OnCreate() {
  SingletonBase<AdmobKeysInitializer>::OnCreate();
  actualAppKeys = defaultAppKeys.Clone();
  Engine::PreferenceStore& prefs = *Engine::PreferenceStore::Shared();
  if (prefs.HasKey(kAdmobKeysPref) && !ApplyDocument(prefs.GetString(kAdmobKeysPref), *actualAppKeys))
    Engine::Log::Warning("AdmobKeysInitializer: the cached ad unit document is not a JSON object; using the defaults");
}

void AdmobKeysInitializer::CheckKeys(ReadyCallback callback) {
  if (!isFirstCall) return;
  isFirstCall = false;
  if (isEnabled) {
    readyCallback = std::move(callback);
    const std::string override = configUrlOverride.ValueOr({});
    const std::string& url = override.empty() ? configUrl : override;
    Engine::Ref<AdmobKeysInitializer> self(this);
    TextDownloader::Instance()->DownloadConfig(url, [self](std::optional<std::string> resultJson) {
      if (AdmobKeysInitializer* initializer = self.Get()) initializer->HandleInternetConnectionCallback(resultJson);
    });
    return;
  }
  if (callback) callback(actualAppKeys);
}

void AdmobKeysInitializer::HandleInternetConnectionCallback(const std::optional<std::string>& resultJson) {
  if (resultJson) {
    if (ApplyDocument(*resultJson, *actualAppKeys)) {
      Engine::PreferenceStore& prefs = *Engine::PreferenceStore::Shared();
      prefs.SetString(kAdmobKeysPref, *resultJson);
      prefs.Save();
    } else {
      // Caching it would make every later launch start from a document that cannot be read.
      Engine::Log::Warning("AdmobKeysInitializer: the downloaded ad unit document is not a JSON object; ignored");
    }
  }
  if (readyCallback) readyCallback(actualAppKeys);
}
