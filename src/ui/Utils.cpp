#include "ui/Utils.h"

#include <algorithm>
#include <cmath>

#include "platform/host/Application.h"

float Utils::DiagonalInches(float width, float height, float dpi) {
  if (!(dpi > 0)) return 0;
  float w = width / dpi, h = height / dpi;
  return std::sqrt(w * w + h * h);
}

Utils::DeviceType Utils::DeviceTypeOf(float width, float height, float dpi) {
  float shorter = std::min(width, height), longer = std::max(width, height);
  if (shorter <= 0) return DeviceType::Phone;
  bool tablet = DiagonalInches(width, height, dpi) > 6.5f && longer / shorter < 2.0f;
  return tablet ? DeviceType::Tablet : DeviceType::Phone;
}

float Utils::DeviceDiagonalSizeInInches() {
  return DiagonalInches(static_cast<float>(Engine::Screen::width()), static_cast<float>(Engine::Screen::height()),
                        Engine::Screen::dpi());
}

Utils::DeviceType Utils::GetDeviceType() {
  return DeviceTypeOf(static_cast<float>(Engine::Screen::width()), static_cast<float>(Engine::Screen::height()),
                      Engine::Screen::dpi());
}
