#pragma once

#include <cstdint>

namespace Quillfen {

// The outcome an install shows in the save-result popup.
enum class SaveStatus : int32_t {
  Successful = 0,
  Unsuccessful = 1,
  None = 2,  // show the popup without changing its text or button
};

}  // namespace Quillfen
