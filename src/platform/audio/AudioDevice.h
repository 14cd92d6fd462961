// The process's sound output (SDL2_mixer). Opened on first use outside headless runs; when no
// device can be opened it retries with SDL's dummy driver, and failing that runs silent: sound
// is never a reason for the app to fail. Headless runs never open it. Main thread only.
#pragma once

#include <string>

namespace Engine {

class AudioDevice {
 public:
  // Opens the device unless that was tried already; true when sound can be played (even into
  // the dummy driver).
  static bool Open();
  static bool IsOpen();
  // The SDL audio driver in use, or empty when silent.
  static std::string DriverName();
  // Closes the mixer (at exit; a later Open may open it again).
  static void Close();
  // Chunks handed to the mixer so far (one-shots that really played).
  static long ChunksPlayed();

  // --- used by AudioClip / AudioSource
  static void CountPlayed();
};

}  // namespace Engine
