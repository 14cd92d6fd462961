// The AdMob ad unit identifiers in effect: the authored defaults, overwritten by the last cached
// remote document ("AdmobKeys" preference) when created, and by the document downloaded once per
// launch (CheckKeys). The one instance survives scene loads. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Contracts/AdmobKeysConfigModel.h"
#include "core/SingletonBase.h"
#include "platform/host/PerHost.h"

class AdmobKeysInitializer : public SingletonBase<AdmobKeysInitializer> {
 public:
  using ReadyCallback = std::function<void(std::shared_ptr<Quillfen::AdmobKeysConfigModel>)>;

  static void Describe(Engine::FieldBuilder<AdmobKeysInitializer>& f) {
    f.Field("configUrl", &AdmobKeysInitializer::configUrl)
        .Field("defaultAppKeys", &AdmobKeysInitializer::defaultAppKeys)
        .Field("isEnabled", &AdmobKeysInitializer::isEnabled);
  }

  // Only the first call has an effect: with downloading enabled it fetches configUrl and calls
  // `callback` with ActualAppKeys at a later frame (also when the download fails); otherwise at once.
  void CheckKeys(ReadyCallback callback);

  const std::shared_ptr<Quillfen::AdmobKeysConfigModel>& ActualAppKeys() const { return actualAppKeys; }
  void ActualAppKeys(std::shared_ptr<Quillfen::AdmobKeysConfigModel> value) { actualAppKeys = std::move(value); }

  // Applies a JSON document onto `model`: each of the six members present (as a string) replaces
  // its field; others are ignored. Blank text is an empty document (true, nothing changes).
  // Returns false, changing nothing, when it is not a JSON object.
  static bool ApplyDocument(const std::string& json, Quillfen::AdmobKeysConfigModel& model);

  // The address from the command line (--config-url), used instead of the authored one when set:
  // a setting of the run, for every host, as the probe address is (InternetHelper).
  // For the current host.
  static void OverrideConfigUrl(std::string url) { *configUrlOverride = std::move(url); }

 protected:
  void OnCreate() override;

 private:
  void HandleInternetConnectionCallback(const std::optional<std::string>& resultJson);

  std::string configUrl;
  Quillfen::AdmobKeysConfigModel defaultAppKeys;
  bool isEnabled = true;
  bool isFirstCall = true;
  std::shared_ptr<Quillfen::AdmobKeysConfigModel> actualAppKeys;
  ReadyCallback readyCallback;
  // The current host's --config-url; empty: the authored address.
  static inline Engine::PerHost<std::string> configUrlOverride;
};
