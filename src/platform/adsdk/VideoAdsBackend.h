// What an ad network does for the VideoAds SDK (VideoAds.h), so that a network is a backend: the
// SDK keeps initialization, which placements are loaded, the one ad on screen, the metadata and
// the banner's state, and raises every listener call on its delivery thread; a backend answers
// loads and plays what it is asked to. testnetwork/TestAdNetwork.h is the built-in one.
//
// Threads: the SDK calls a backend on the main thread; a backend may answer on any thread.
#pragma once

#include <functional>
#include <string>

#include "platform/adsdk/VideoAds.h"

namespace Engine {

class VideoAdsBackend {
 public:
  virtual ~VideoAdsBackend() = default;

  using Answer = std::function<void(bool filled, const std::string& failure)>;
  struct ShowEvents {
    std::function<void(VideoAdsShowError error, const std::string& message)> failed;
    std::function<void()> started;
    std::function<void(VideoAdsShowCompletionState state)> completed;
  };

  // Called once per host; `done` once, with whether the network is ready.
  virtual void Initialize(const std::string& gameId, bool testMode, std::function<void(bool ready)> done) = 0;
  // One answer per call.
  virtual void Load(const std::string& placementId, Answer done) = 0;
  // Plays a placement the SDK knows to be loaded: `failed`, or `started` and later `completed`.
  virtual void Show(const std::string& placementId, ShowEvents events) = 0;
  virtual void LoadBanner(const std::string& placementId, Answer done) = 0;
  // Puts the loaded banner on the screen.
  virtual void ShowBanner(const std::string& placementId) = 0;
  // Takes it off (and forgets it when `destroy`); false when no banner was there.
  virtual bool HideBanner(bool destroy) = 0;
  virtual void SetMetaData(const VideoAdsMetaData& metaData) { (void)metaData; }
};

}  // namespace Engine
