#pragma once

namespace Quillfen {

class ISoundsManager {
 public:
  virtual ~ISoundsManager() = default;
  // Plays the click once, when sound is on.
  virtual void PlayClick() = 0;
};

}  // namespace Quillfen
