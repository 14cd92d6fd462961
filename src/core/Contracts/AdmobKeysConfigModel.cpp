#include "core/Contracts/AdmobKeysConfigModel.h"

namespace Quillfen {

std::string AdmobKeysConfigModel::ToString() const {
  return Version + " " + AppId + " " + BannerId + " " + InterstitialAdId + " " + RewardedAdId + " " + NativeAdId;
}

}  // namespace Quillfen
