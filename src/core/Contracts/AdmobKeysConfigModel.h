#pragma once

#include <memory>
#include <string>

#include "platform/scene/TypeRegistry.h"

namespace Quillfen {

// The AdMob ad unit identifiers. An empty string stands for an absent value.
class AdmobKeysConfigModel {
 public:
  std::string Version;
  std::string AppId;
  std::string BannerId;
  std::string InterstitialAdId;
  std::string RewardedAdId;
  std::string NativeAdId;

  AdmobKeysConfigModel() = default;
  AdmobKeysConfigModel(const AdmobKeysConfigModel& other) = default;
  AdmobKeysConfigModel& operator=(const AdmobKeysConfigModel&) = default;

  std::shared_ptr<AdmobKeysConfigModel> Clone() const { return std::make_shared<AdmobKeysConfigModel>(*this); }
  // The six values in field order, separated by single spaces.
  std::string ToString() const;

  static void Describe(Engine::FieldBuilder<AdmobKeysConfigModel>& f) {
    f.Field("Version", &AdmobKeysConfigModel::Version)
        .Field("AppId", &AdmobKeysConfigModel::AppId)
        .Field("BannerId", &AdmobKeysConfigModel::BannerId)
        .Field("InterstitialAdId", &AdmobKeysConfigModel::InterstitialAdId)
        .Field("RewardedAdId", &AdmobKeysConfigModel::RewardedAdId)
        .Field("NativeAdId", &AdmobKeysConfigModel::NativeAdId);
  }
};

}  // namespace Quillfen
