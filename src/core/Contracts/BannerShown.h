#pragma once

#include <cstdint>

namespace Quillfen {

// Which network's banner is current.
enum class BannerShown : int32_t {
  AdMob = 0,     // an AdMob banner has loaded and is shown
  UnityAds = 1,  // the next ShowBanner uses the Unity Ads banner
  None = 2,      // no banner; the next ShowBanner requests an AdMob banner
};

}  // namespace Quillfen
