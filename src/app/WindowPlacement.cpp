#include "app/WindowPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Integers written by this app stay far inside these; anything else is a damaged value.
constexpr int kFarthest = 1 << 20;

Engine::Rect Overlap(const Engine::Rect& a, const Engine::Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

float Area(const Engine::Rect& r) { return r.width * r.height; }

// Whether enough of the window's top strip (where its title bar is grabbed) is on one screen.
bool TitleOnAScreen(const Engine::Rect& window, const std::vector<Engine::Rect>& screens) {
  const float stripHeight = std::min(window.height, 40.f);
  const Engine::Rect strip{window.x, window.y, window.width, stripHeight};
  for (const Engine::Rect& s : screens) {
    const Engine::Rect o = Overlap(strip, s);
    if (o.width >= std::min(window.width, 120.f) && o.height >= std::min(stripHeight, 20.f)) return true;
  }
  return false;
}

float DistanceBetween(const Engine::Rect& a, const Engine::Rect& b) {
  const float dx = std::max({0.f, b.x - a.xMax(), a.x - b.xMax()});
  const float dy = std::max({0.f, b.y - a.yMax(), a.y - b.yMax()});
  return std::hypot(dx, dy);
}

}  // namespace

std::optional<WindowPlacement> LoadWindowPlacement(const Engine::PreferenceStore& prefs) {
  for (const char* key : {"windowX", "windowY", "windowWidth", "windowHeight"})
    if (!prefs.HasKey(key)) return std::nullopt;
  const int x = prefs.GetInt("windowX"), y = prefs.GetInt("windowY");
  const int w = prefs.GetInt("windowWidth"), h = prefs.GetInt("windowHeight");
  if (w <= 0 || h <= 0 || w > kFarthest || h > kFarthest || std::abs(x) > kFarthest || std::abs(y) > kFarthest)
    return std::nullopt;
  WindowPlacement p;
  p.place = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
  p.fullScreen = prefs.GetInt("windowFullScreen") == 1;
  p.maximized = prefs.GetInt("windowMaximized") == 1;
  return p;
}

void SaveWindowPlacement(Engine::PreferenceStore& prefs, const WindowPlacement& p) {
  auto whole = [](float v) { return static_cast<std::int32_t>(std::lround(v)); };
  auto set = [&prefs](const char* key, std::int32_t value) {
    // Unchanged values leave the store clean: nothing is written for a window that did not move.
    if (!prefs.HasKey(key) || prefs.GetInt(key, value + 1) != value) prefs.SetInt(key, value);
  };
  set("windowX", whole(p.place.x));
  set("windowY", whole(p.place.y));
  set("windowWidth", whole(p.place.width));
  set("windowHeight", whole(p.place.height));
  set("windowFullScreen", p.fullScreen ? 1 : 0);
  set("windowMaximized", p.maximized ? 1 : 0);
}

WindowPlacement FitToScreens(WindowPlacement p, const std::vector<Engine::Rect>& screens, float minWidth, float minHeight) {
  Engine::Rect& r = p.place;
  r.width = std::max(r.width, minWidth);
  r.height = std::max(r.height, minHeight);
  if (screens.empty()) return p;

  const Engine::Rect* target = nullptr;
  float most = 0;
  for (const Engine::Rect& s : screens)
    if (float a = Area(Overlap(r, s)); a > most) most = a, target = &s;
  if (!target) {
    float nearest = std::numeric_limits<float>::max();
    for (const Engine::Rect& s : screens)
      if (float d = DistanceBetween(r, s); d < nearest) nearest = d, target = &s;
  }
  const float fit = std::min({1.f, target->width / r.width, target->height / r.height});
  if (fit >= 1 && TitleOnAScreen(r, screens)) return p;
  if (fit < 1) {
    r.width = std::max(minWidth, std::floor(r.width * fit));
    r.height = std::max(minHeight, std::floor(r.height * fit));
  }
  r.x = std::clamp(r.x, target->x, std::max(target->x, target->xMax() - r.width));
  r.y = std::clamp(r.y, target->y, std::max(target->y, target->yMax() - r.height));
  return p;
}
