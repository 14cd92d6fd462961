// Sections: creation; frames and clipping; rectangles; pictures (plain, fill, nine-slice);
// text and its cache; capture.
#include "platform/render/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "platform/host/Log.h"
#include "platform/render/sdl/ImageDecode.h"
#include "platform/render/sdl/SdlRuntime.h"
#include "platform/render/sdl/SdlWindow.h"

namespace Engine {
namespace {

constexpr std::size_t kMaxTextImages = 4096;
constexpr float kPi = 3.14159265358979f;

Uint8 Channel(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<Uint8>(std::lround(v * 255));
}

SDL_Color ToSdl(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

SDL_FRect ToF(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

SDL_Rect ToInt(const Rect& r) {
  const int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
  const int x1 = static_cast<int>(std::lround(r.xMax())), y1 = static_cast<int>(std::lround(r.yMax()));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Empty(const Rect& r) { return !(r.width > 0 && r.height > 0); }

void Modulate(SDL_Texture* t, Color c) {
  SDL_Color s = ToSdl(c);
  SDL_SetTextureColorMod(t, s.r, s.g, s.b);
  SDL_SetTextureAlphaMod(t, s.a);
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------

std::unique_ptr<SdlRenderer> SdlRenderer::CreateOffscreen(int width, int height,
                                                          std::shared_ptr<TtfFontLibrary> fonts, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "offscreen size must be positive";
    return nullptr;
  }
  std::unique_ptr<SdlRenderer> r(new SdlRenderer);
  r->fonts_ = fonts ? std::move(fonts) : std::make_shared<TtfFontLibrary>();
  SdlRuntime::ApplyRenderHints();
  r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!r->surface_) {
    error = std::string("cannot make a ") + std::to_string(width) + "x" + std::to_string(height) +
            " surface: " + SDL_GetError();
    return nullptr;
  }
  r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
  if (!r->renderer_) {
    error = std::string("cannot make a software renderer: ") + SDL_GetError();
    return nullptr;
  }
  if (!r->Setup(error)) return nullptr;
  return r;
}

bool SdlRenderer::PrefersSoftware(const std::string& deviceDir) {
  if (const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER); chosen && *chosen) return false;
  std::error_code ec;
  if (std::filesystem::exists(deviceDir + "/nvidiactl", ec)) return false;
  for (const auto& entry : std::filesystem::directory_iterator(deviceDir + "/dri", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("renderD") || name.starts_with("card")) return false;
  }
  return true;
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateForWindow(std::shared_ptr<SdlWindow> window,
                                                          std::shared_ptr<TtfFontLibrary> fonts, std::string& error,
                                                          SdlWindowRendererOptions options) {
  if (!window) {
    error = "no window";
    return nullptr;
  }
  std::unique_ptr<SdlRenderer> r(new SdlRenderer);
  r->fonts_ = fonts ? std::move(fonts) : std::make_shared<TtfFontLibrary>();
  r->window_ = std::move(window);
  SdlRuntime::ApplyRenderHints();
  // The dummy driver has no GL; asking for it would only load and unload libraries.
  const bool software = options.software || r->window_->DriverName() == "dummy" || PrefersSoftware(options.deviceDir);
  // Drawn in software, the picture goes straight into the window's framebuffer (shared memory
  // on X11), not through an OpenGL texture, which would start the GL stack after all.
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!software) {
    r->renderer_ = SDL_CreateRenderer(r->window_->Handle(), -1,
                                      SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                                          (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    if (!r->renderer_) Log::Info(std::string("No accelerated renderer (") + SDL_GetError() + "), drawing in software");
  }
  if (!r->renderer_) r->renderer_ = SDL_CreateRenderer(r->window_->Handle(), -1, SDL_RENDERER_SOFTWARE);
  if (!r->renderer_) {
    error = std::string("cannot make a renderer for the window: ") + SDL_GetError();
    return nullptr;
  }
  if (!r->Setup(error)) return nullptr;
  return r;
}

void SdlRenderer::KeepFramesForCapture(bool keep) {
  if (!window_ || keep == keepFrames_) return;
  keepFrames_ = keep;
  haveFrame_ = false;
  if (!keep && target_) {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_DestroyTexture(target_);
    target_ = nullptr;
    targetWidth_ = targetHeight_ = 0;
  }
}

bool SdlRenderer::Setup(std::string&) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  return true;
}

SdlRenderer::~SdlRenderer() {
  ClearTextCache();
  for (auto& [r, t] : corners_) SDL_DestroyTexture(t);
  for (Picture& p : pictures_)
    if (p.texture) SDL_DestroyTexture(p.texture);
  if (target_) SDL_DestroyTexture(target_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

std::string SdlRenderer::BackendName() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "";
  return info.name;
}

Vector2 SdlRenderer::Size() const {
  if (surface_) return {static_cast<float>(surface_->w), static_cast<float>(surface_->h)};
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

// ---- frames and clipping -----------------------------------------------------------------

void SdlRenderer::BeginFrame(Color clear) {
  if (inFrame_) Log::Warning("BeginFrame while a frame is in progress; starting over");
  ++frame_;
  drawCalls_ = textRuns_ = rasterised_ = 0;
  if (window_ && !keepFrames_) {
    SDL_SetRenderTarget(renderer_, nullptr);
  } else if (window_) {
    int w = 0, h = 0;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (!target_ || w != targetWidth_ || h != targetHeight_) {
      if (target_) SDL_DestroyTexture(target_);
      target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
      targetWidth_ = w, targetHeight_ = h;
      if (!target_) Log::Error(std::string("Cannot make the frame texture, capture is off: ") + SDL_GetError());
      else SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
      haveFrame_ = false;
    }
    if (target_) SDL_SetRenderTarget(renderer_, target_);
  }
  clips_.clear();
  ApplyClip();
  SDL_Color c = ToSdl(clear.WithAlpha(1));
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
  SDL_RenderClear(renderer_);
  inFrame_ = true;
}

void SdlRenderer::EndFrame() {
  if (!inFrame_) {
    Log::Warning("EndFrame without BeginFrame");
    return;
  }
  clips_.clear();
  ApplyClip();
  if (window_ && keepFrames_ && target_) {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    SDL_SetRenderTarget(renderer_, target_);
  } else {
    SDL_RenderPresent(renderer_);
  }
  inFrame_ = false;
  haveFrame_ = !window_ || (keepFrames_ && target_);
  stats_.frames++;
  stats_.drawCalls = drawCalls_;
  stats_.textRunsDrawn = textRuns_;
  stats_.textRasterised = rasterised_;
  EvictText();
}

void SdlRenderer::ApplyClip() {
  if (clips_.empty()) {
    clippedAway_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  SDL_Rect r = ToInt(clips_.back());
  clippedAway_ = r.w <= 0 || r.h <= 0;
  if (!clippedAway_) SDL_RenderSetClipRect(renderer_, &r);
}

void SdlRenderer::PushClip(const Rect& rect) {
  Vector2 size = Size();
  Rect current = clips_.empty() ? Rect{0, 0, size.x, size.y} : clips_.back();
  clips_.push_back(Intersect(current, rect));
  ApplyClip();
}

void SdlRenderer::PopClip() {
  if (clips_.empty()) {
    Log::Warning("PopClip without a matching PushClip");
    return;
  }
  clips_.pop_back();
  ApplyClip();
}

bool SdlRenderer::Drawing() const { return !clippedAway_; }

// ---- rectangles --------------------------------------------------------------------------

// A quarter disc, white, its coverage in alpha: the top-left corner of a rounded rectangle.
SDL_Texture* SdlRenderer::Corner(int radius) {
  if (auto it = corners_.find(radius); it != corners_.end()) return it->second;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, radius, radius, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  constexpr int kSamples = 4;
  const float r = static_cast<float>(radius);
  for (int y = 0; y < radius; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < radius; ++x) {
      int inside = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          float px = x + (sx + 0.5f) / kSamples, py = y + (sy + 0.5f) / kSamples;
          float dx = r - px, dy = r - py;
          inside += dx * dx + dy * dy <= r * r ? 1 : 0;
        }
      Uint32 a = static_cast<Uint32>(inside * 255 / (kSamples * kSamples));
      row[x] = (a << 24) | 0x00FFFFFF;
    }
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
  SDL_FreeSurface(s);
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  corners_[radius] = t;
  return t;
}

void SdlRenderer::FillRect(const Rect& rect, Color color, float cornerRadius) {
  if (!Drawing() || Empty(rect) || !(color.a > 0)) return;
  ++drawCalls_;
  SDL_Color c = ToSdl(color);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_Rect ir = ToInt(rect);
  int radius = static_cast<int>(std::lround(std::min({cornerRadius, rect.width / 2, rect.height / 2})));
  radius = std::min({radius, ir.w / 2, ir.h / 2});
  SDL_Texture* corner = radius >= 1 ? Corner(radius) : nullptr;
  if (!corner) {
    SDL_FRect fr = ToF(rect);
    SDL_RenderFillRectF(renderer_, &fr);
    return;
  }
  // Four anti-aliased corners and three bands that tile the rest without overlapping.
  Modulate(corner, color);
  const int x1 = ir.x + ir.w - radius, y1 = ir.y + ir.h - radius;
  const SDL_Rect corners[4] = {{ir.x, ir.y, radius, radius}, {x1, ir.y, radius, radius},
                               {ir.x, y1, radius, radius}, {x1, y1, radius, radius}};
  const SDL_RendererFlip flips[4] = {SDL_FLIP_NONE, SDL_FLIP_HORIZONTAL, SDL_FLIP_VERTICAL,
                                     static_cast<SDL_RendererFlip>(SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL)};
  for (int k = 0; k < 4; ++k) SDL_RenderCopyEx(renderer_, corner, nullptr, &corners[k], 0, nullptr, flips[k]);
  SDL_Rect bands[3] = {{ir.x + radius, ir.y, ir.w - 2 * radius, radius},
                       {ir.x, ir.y + radius, ir.w, ir.h - 2 * radius},
                       {ir.x + radius, y1, ir.w - 2 * radius, radius}};
  for (const SDL_Rect& b : bands)
    if (b.w > 0 && b.h > 0) SDL_RenderFillRect(renderer_, &b);
}

// ---- pictures ----------------------------------------------------------------------------

TextureHandle SdlRenderer::AddPicture(const std::string& key, SDL_Surface* surface) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
  const int w = surface->w, h = surface->h;
  SDL_FreeSurface(surface);
  if (!t) {
    Log::Error("Cannot make a texture of " + key + ": " + SDL_GetError());
    return {};
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  pictures_.push_back({t, w, h, key, frame_});
  const int id = static_cast<int>(pictures_.size());
  pictureIds_[key] = id;
  pictureBytes_ += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  if (pictureBytes_ > kPictureBudgetBytes) EvictPictures();
  return {id};
}

void SdlRenderer::Used(TextureHandle texture) {
  if (Find(texture)) pictures_[texture.id - 1].lastUsed = frame_;
}

// Oldest first, down to three quarters of the budget, so that the next few loads evict nothing.
void SdlRenderer::EvictPictures() {
  std::vector<std::size_t> old;
  for (std::size_t i = 0; i < pictures_.size(); ++i)
    if (pictures_[i].texture && pictures_[i].lastUsed < frame_ - 1) old.push_back(i);
  std::sort(old.begin(), old.end(), [&](std::size_t a, std::size_t b) { return pictures_[a].lastUsed < pictures_[b].lastUsed; });
  for (std::size_t i : old) {
    if (pictureBytes_ <= kPictureBudgetBytes / 4 * 3) break;
    Picture& p = pictures_[i];
    pictureBytes_ -= static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4;
    SDL_DestroyTexture(p.texture);
    pictureIds_.erase(p.key);
    p = Picture{};
  }
}

TextureHandle SdlRenderer::LoadTexture(const std::string& path) {
  if (auto it = pictureIds_.find(path); it != pictureIds_.end()) {
    Used({it->second});
    return {it->second};
  }
  if (failedPictures_.count(path)) return {};
  std::string error;
  SDL_Surface* s = SdlImage::LoadFile(path, error);
  if (!s) {
    failedPictures_.insert(path);
    Log::Error("Cannot load picture " + path + ": " + error);
    return {};
  }
  return AddPicture(path, s);
}

TextureHandle SdlRenderer::LoadTextureFromMemory(const std::string& key, std::span<const std::uint8_t> bytes) {
  if (auto it = pictureIds_.find(key); it != pictureIds_.end()) {
    Used({it->second});
    return {it->second};
  }
  std::string error;
  SDL_Surface* s = SdlImage::LoadMemory(bytes, error);
  if (!s) {
    Log::Error("Cannot decode picture " + key + ": " + error);
    return {};
  }
  return AddPicture(key, s);
}

const SdlRenderer::Picture* SdlRenderer::Find(TextureHandle texture) const {
  if (texture.id <= 0 || texture.id > static_cast<int>(pictures_.size())) return nullptr;
  const Picture& p = pictures_[texture.id - 1];
  return p.texture ? &p : nullptr;
}

void SdlRenderer::ReleaseTexture(TextureHandle texture) {
  const Picture* found = Find(texture);
  if (!found) return;
  Picture& p = pictures_[texture.id - 1];
  pictureBytes_ -= static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4;
  SDL_DestroyTexture(p.texture);
  pictureIds_.erase(p.key);
  p = Picture{};
}

Vector2 SdlRenderer::TextureSize(TextureHandle texture) const {
  const Picture* p = Find(texture);
  return p ? Vector2{static_cast<float>(p->width), static_cast<float>(p->height)} : Vector2{};
}

void SdlRenderer::DrawQuad(SDL_Texture* texture, const Rect& d, const Rect& uv, Color tint) {
  SDL_Color c = ToSdl(tint);
  SDL_Vertex v[4] = {
      {{d.x, d.y}, c, {uv.x, uv.y}},
      {{d.xMax(), d.y}, c, {uv.xMax(), uv.y}},
      {{d.xMax(), d.yMax()}, c, {uv.xMax(), uv.yMax()}},
      {{d.x, d.yMax()}, c, {uv.x, uv.yMax()}},
  };
  const int indices[6] = {0, 1, 2, 2, 3, 0};
  SDL_RenderGeometry(renderer_, texture, v, 4, indices, 6);
}

void SdlRenderer::DrawFill(const Picture& p, const Rect& src, const Rect& dest, Color tint,
                           const TextureDrawOptions& o) {
  const float a = std::clamp(o.fillAmount, 0.0f, 1.0f);
  if (a <= 0) return;
  // Geometry takes its colour from the vertices; the texture's own modulation must be neutral.
  Modulate(p.texture, Color{1, 1, 1, 1});
  const Rect uv{src.x / p.width, src.y / p.height, src.width / p.width, src.height / p.height};
  if (o.fill == FillMethod::Horizontal || o.fill == FillMethod::Vertical) {
    Rect d = dest, u = uv;
    const bool horizontal = o.fill == FillMethod::Horizontal;
    if (horizontal) {
      d.width *= a, u.width *= a;
      if (o.fillOrigin == 1) d.x = dest.xMax() - d.width, u.x = uv.xMax() - u.width;
    } else {
      d.height *= a, u.height *= a;
      if (o.fillOrigin != 1) d.y = dest.yMax() - d.height, u.y = uv.yMax() - u.height;  // from the bottom
    }
    DrawQuad(p.texture, d, u, tint);
    return;
  }

  // Radial: a fan from the centre over the part of the rectangle's outline that is swept.
  // Angles are degrees clockwise on screen from "up".
  static constexpr float kStart[4] = {180, 90, 0, 270};  // bottom, right, top, left
  const float start = kStart[std::clamp(o.fillOrigin, 0, 3)];
  const float dir = o.fillClockwise ? 1.0f : -1.0f;
  const float sweep = 360 * a;
  const Vector2 c = dest.Center();
  const float hw = dest.width / 2, hh = dest.height / 2;
  auto boundary = [&](float t) {
    const float phi = (start + dir * t) * kPi / 180;
    const float dx = std::sin(phi), dy = -std::cos(phi);
    float k = 1e30f;
    if (std::fabs(dx) > 1e-6f) k = std::min(k, hw / std::fabs(dx));
    if (std::fabs(dy) > 1e-6f) k = std::min(k, hh / std::fabs(dy));
    return Vector2{c.x + dx * k, c.y + dy * k};
  };
  std::vector<float> ts{0};
  for (auto [sx, sy] : {std::pair{1, -1}, {1, 1}, {-1, 1}, {-1, -1}}) {
    float phi = std::atan2(sx * hw, -sy * hh) * 180 / kPi;
    float t = std::fmod(dir * (phi - start) + 720.0f, 360.0f);
    if (t > 0 && t < sweep) ts.push_back(t);
  }
  std::sort(ts.begin(), ts.end());
  ts.push_back(sweep);
  SDL_Color col = ToSdl(tint);
  auto vertex = [&](Vector2 q) {
    return SDL_Vertex{{q.x, q.y}, col,
                      {uv.x + (q.x - dest.x) / dest.width * uv.width, uv.y + (q.y - dest.y) / dest.height * uv.height}};
  };
  std::vector<SDL_Vertex> verts{vertex(c)};
  for (float t : ts) verts.push_back(vertex(boundary(t)));
  std::vector<int> indices;
  for (int k = 1; k + 1 < static_cast<int>(verts.size()); ++k) indices.insert(indices.end(), {0, k, k + 1});
  SDL_RenderGeometry(renderer_, p.texture, verts.data(), static_cast<int>(verts.size()), indices.data(),
                     static_cast<int>(indices.size()));
}

void SdlRenderer::DrawSliced(const Picture& p, const Rect& src, const Rect& dest, const TextureDrawOptions& o) {
  float l = std::clamp(o.borderLeft, 0.0f, src.width), r = std::clamp(o.borderRight, 0.0f, src.width - l);
  float t = std::clamp(o.borderTop, 0.0f, src.height), b = std::clamp(o.borderBottom, 0.0f, src.height - t);
  const float scale = o.borderScale > 0 ? o.borderScale : 1;
  float dl = l * scale, dr = r * scale, dt = t * scale, db = b * scale;
  // A rectangle smaller than its borders shrinks them in proportion.
  if (dl + dr > dest.width && dl + dr > 0) {
    float k = dest.width / (dl + dr);
    dl *= k, dr *= k;
  }
  if (dt + db > dest.height && dt + db > 0) {
    float k = dest.height / (dt + db);
    dt *= k, db *= k;
  }
  const float sx[4] = {src.x, src.x + l, src.xMax() - r, src.xMax()};
  const float sy[4] = {src.y, src.y + t, src.yMax() - b, src.yMax()};
  const float dx[4] = {dest.x, dest.x + dl, dest.xMax() - dr, dest.xMax()};
  const float dy[4] = {dest.y, dest.y + dt, dest.yMax() - db, dest.yMax()};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      SDL_Rect s = ToInt({sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]});
      SDL_FRect d{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
      if (s.w > 0 && s.h > 0 && d.w > 0 && d.h > 0) SDL_RenderCopyF(renderer_, p.texture, &s, &d);
    }
}

void SdlRenderer::DrawTexture(TextureHandle texture, const Rect& dest, Color tint, const TextureDrawOptions& o) {
  Used(texture);
  const Picture* p = Find(texture);
  if (!p || !Drawing() || Empty(dest) || !(tint.a > 0)) return;
  ++drawCalls_;
  Rect src = o.source.width > 0 && o.source.height > 0
                 ? Intersect(o.source, {0, 0, static_cast<float>(p->width), static_cast<float>(p->height)})
                 : Rect{0, 0, static_cast<float>(p->width), static_cast<float>(p->height)};
  if (Empty(src)) return;
  if (o.Sliced()) {
    Modulate(p->texture, tint);
    DrawSliced(*p, src, dest, o);
    return;
  }
  if (o.fill != FillMethod::None && o.fillAmount < 1) {
    DrawFill(*p, src, dest, tint, o);
    return;
  }
  Modulate(p->texture, tint);
  SDL_Rect s = ToInt(src);
  SDL_FRect d = ToF(dest);
  if (o.rotation != 0) {
    SDL_RenderCopyExF(renderer_, p->texture, &s, &d, o.rotation, nullptr, SDL_FLIP_NONE);
  } else {
    SDL_RenderCopyF(renderer_, p->texture, &s, &d);
  }
}

// ---- text --------------------------------------------------------------------------------

std::size_t SdlRenderer::TextKeyHash::operator()(const TextKey& k) const {
  return std::hash<std::string>()(k.text) ^ static_cast<std::size_t>((k.font * 0x9E3779B97F4A7C15ull) ^ k.rgb);
}

void SdlRenderer::DrawText(const LaidOutText& text, Vector2 origin, Color color, float alpha) {
  if (!Drawing() || !(color.a * alpha > 0)) return;
  auto shade = [&](bool has, Color own) {
    Color c = has ? own : color;
    c.a = (has ? own.a * color.a : color.a) * alpha;
    return c;
  };
  for (const GlyphRun& run : text.runs) {
    ++textRuns_;
    // Cached by the primary font: the font that draws the run follows from it and the text, so
    // the glyph check and the fallback lookup run only when the run is rasterised.
    TtfFontLibrary::Opened primary = fonts_->Open(text.font, run.face, run.pixelSize);
    if (!primary.font) continue;
    const Color c = shade(run.hasColor, run.color);
    if (!(c.a > 0)) continue;
    // The colour is rasterised in, not modulated: SDL's software blitter is about four times
    // slower with colour modulation. Alpha is modulated, so fading never rasterises.
    const SDL_Color rgb = ToSdl(c.WithAlpha(1));
    TextKey key{primary.id, static_cast<std::uint32_t>(rgb.r << 16 | rgb.g << 8 | rgb.b), run.text};
    auto it = text_.find(key);
    if (it == text_.end()) {
      TtfFontLibrary::Opened font = fonts_->OpenFor(text.font, run.face, run.pixelSize, run.text);
      SDL_Surface* s = font.font ? TTF_RenderUTF8_Blended(font.font, run.text.c_str(), rgb) : nullptr;
      TextImage image;
      if (s) {
        image.texture = SDL_CreateTextureFromSurface(renderer_, s);
        image.width = s->w, image.height = s->h;
        SDL_FreeSurface(s);
        if (image.texture) SDL_SetTextureBlendMode(image.texture, SDL_BLENDMODE_BLEND);
      }
      // A failure is cached too, so a text that cannot be drawn is not retried every frame.
      if (!image.texture) Log::Warning("Cannot rasterise text \"" + run.text.substr(0, 40) + "\": " + SDL_GetError());
      ++rasterised_;
      ++stats_.totalTextRasterised;
      it = text_.emplace(std::move(key), image).first;
    }
    it->second.lastUsed = frame_;
    if (!it->second.texture) continue;
    ++drawCalls_;
    SDL_SetTextureAlphaMod(it->second.texture, Channel(c.a));
    SDL_Rect d{static_cast<int>(std::lround(origin.x + run.rect.x)), static_cast<int>(std::lround(origin.y + run.rect.y)),
               it->second.width, it->second.height};
    SDL_RenderCopy(renderer_, it->second.texture, nullptr, &d);
  }
  for (const TextDecoration& deco : text.decorations) {
    Rect r = deco.rect;
    r.x = std::round(r.x + origin.x), r.y = std::round(r.y + origin.y);
    FillRect(r, shade(deco.hasColor, deco.color));
  }
}

void SdlRenderer::EvictText() {
  std::vector<std::pair<long, const TextKey*>> old;
  const bool full = text_.size() > kMaxTextImages;
  for (auto it = text_.begin(); it != text_.end();) {
    if (frame_ - it->second.lastUsed >= textLifetime_) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = text_.erase(it);
      ++stats_.totalTextEvicted;
    } else {
      if (full && it->second.lastUsed < frame_) old.emplace_back(it->second.lastUsed, &it->first);
      ++it;
    }
  }
  if (text_.size() > kMaxTextImages) {
    std::sort(old.begin(), old.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (std::size_t k = 0; k < old.size() && text_.size() > kMaxTextImages * 3 / 4; ++k) {
      auto it = text_.find(*old[k].second);
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      text_.erase(it);
      ++stats_.totalTextEvicted;
    }
  }
}

void SdlRenderer::ClearTextCache() {
  for (auto& [key, image] : text_)
    if (image.texture) SDL_DestroyTexture(image.texture);
  text_.clear();
}

RenderStats SdlRenderer::Stats() const {
  RenderStats s = stats_;
  s.textCacheEntries = static_cast<int>(text_.size());
  s.textures = static_cast<int>(pictureIds_.size());
  return s;
}

// ---- capture -----------------------------------------------------------------------------

bool SdlRenderer::CaptureFrame(FramePixels& frame) {
  if (inFrame_) {
    Log::Error("Cannot capture while a frame is being drawn");
    return false;
  }
  if (window_ && !keepFrames_) {
    Log::Error("Cannot capture the window: frames are not kept (KeepFramesForCapture)");
    return false;
  }
  if (!haveFrame_) {
    Log::Error("Cannot capture: no frame has been drawn");
    return false;
  }
  if (surface_) {
    SDL_RenderFlush(renderer_);
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb) {
      Log::Error(std::string("Cannot capture: ") + SDL_GetError());
      return false;
    }
    frame.width = rgb->w, frame.height = rgb->h;
    frame.rgb.resize(static_cast<std::size_t>(rgb->w) * rgb->h * 3);
    for (int y = 0; y < rgb->h; ++y)
      std::copy_n(static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch, rgb->w * 3,
                  frame.rgb.data() + static_cast<std::size_t>(y) * rgb->w * 3);
    SDL_FreeSurface(rgb);
    return true;
  }
  frame.width = targetWidth_, frame.height = targetHeight_;
  frame.rgb.resize(static_cast<std::size_t>(targetWidth_) * targetHeight_ * 3);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, frame.rgb.data(), targetWidth_ * 3) != 0) {
    Log::Error(std::string("Cannot capture: ") + SDL_GetError());
    return false;
  }
  return true;
}

bool SdlRenderer::SavePng(const std::string& path) {
  FramePixels frame;
  if (!CaptureFrame(frame)) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(frame.rgb.data(), frame.width, frame.height, 24,
                                                      frame.width * 3, SDL_PIXELFORMAT_RGB24);
  if (!s) {
    Log::Error("Cannot save " + path + ": " + SDL_GetError());
    return false;
  }
  SdlRuntime::EnsureImage();
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  if (!ok) Log::Error("Cannot save " + path + ": " + IMG_GetError());
  return ok;
}

}  // namespace Engine
