// Screen size facts: the diagonal in inches and whether the device is a phone or a tablet.
#pragma once

class Utils {
 public:
  enum class DeviceType : int { Phone = 0, Tablet = 1, Unknown = 2 };

  // sqrt((width / dpi)^2 + (height / dpi)^2). A screen that reports no density (dpi 0 or less)
  // has no known size: the result is 0, never a division by zero.
  static float DeviceDiagonalSizeInInches();
  // Tablet when the diagonal exceeds 6.5 inches and the longer side is less than twice the
  // shorter; otherwise Phone (so also Phone when the density is unknown).
  static DeviceType GetDeviceType();

  // The same, for given facts (tests and callers with their own numbers).
  static float DiagonalInches(float width, float height, float dpi);
  static DeviceType DeviceTypeOf(float width, float height, float dpi);
};
