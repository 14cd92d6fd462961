#include "platform/render/NullRenderer.h"

#include <algorithm>

#include <SDL.h>

#include "platform/host/Log.h"
#include "platform/render/sdl/ImageDecode.h"

namespace Engine {
namespace {

Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

NullRenderer::NullRenderer(int width, int height) : width_(width), height_(height) {}

Vector2 NullRenderer::Size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }

void NullRenderer::BeginFrame(Color) {
  commands_.clear();
  clips_.clear();
  drawCalls_ = 0;
  textRuns_ = 0;
}

void NullRenderer::EndFrame() {
  ++stats_.frames;
  stats_.drawCalls = drawCalls_;
  stats_.textRunsDrawn = textRuns_;
  stats_.textRasterised = 0;
}

Rect NullRenderer::CurrentClip() const {
  return clips_.empty() ? Rect{0, 0, static_cast<float>(width_), static_cast<float>(height_)} : clips_.back();
}

void NullRenderer::FillRect(const Rect& rect, Color color, float cornerRadius) {
  ++drawCalls_;
  if (recording_) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Rect, c.rect = rect, c.color = color;
    c.cornerRadius = cornerRadius;
    c.clip = CurrentClip();
    commands_.push_back(std::move(c));
  }
}

TextureHandle NullRenderer::Register(const std::string& key, Vector2 size) {
  TextureHandle h{nextId_++};
  byKey_[key] = h;
  sizes_[h.id] = size;
  stats_.textures = static_cast<int>(sizes_.size());
  return h;
}

TextureHandle NullRenderer::LoadTexture(const std::string& path) {
  if (auto it = byKey_.find(path); it != byKey_.end()) return it->second;
  if (failed_.count(path)) return {};
  std::string error;
  SDL_Surface* s = SdlImage::LoadFile(path, error);
  if (!s) {
    failed_[path] = true;
    Log::Error("Cannot load picture " + path + ": " + error);
    return {};
  }
  Vector2 size{static_cast<float>(s->w), static_cast<float>(s->h)};
  SDL_FreeSurface(s);
  return Register(path, size);
}

TextureHandle NullRenderer::LoadTextureFromMemory(const std::string& key, std::span<const std::uint8_t> bytes) {
  if (auto it = byKey_.find(key); it != byKey_.end()) return it->second;
  std::string error;
  SDL_Surface* s = SdlImage::LoadMemory(bytes, error);
  if (!s) {
    Log::Error("Cannot decode picture " + key + ": " + error);
    return {};
  }
  Vector2 size{static_cast<float>(s->w), static_cast<float>(s->h)};
  SDL_FreeSurface(s);
  return Register(key, size);
}

void NullRenderer::ReleaseTexture(TextureHandle texture) {
  if (!sizes_.erase(texture.id)) return;
  for (auto it = byKey_.begin(); it != byKey_.end(); ++it) {
    if (it->second == texture) {
      byKey_.erase(it);
      break;
    }
  }
  stats_.textures = static_cast<int>(sizes_.size());
}

Vector2 NullRenderer::TextureSize(TextureHandle texture) const {
  auto it = sizes_.find(texture.id);
  return it == sizes_.end() ? Vector2{} : it->second;
}

void NullRenderer::DrawTexture(TextureHandle texture, const Rect& dest, Color tint,
                               const TextureDrawOptions& options) {
  if (!sizes_.count(texture.id)) return;
  ++drawCalls_;
  if (recording_) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Texture, c.rect = dest, c.color = tint;
    c.texture = texture;
    c.options = options;
    c.clip = CurrentClip();
    commands_.push_back(std::move(c));
  }
}

void NullRenderer::DrawText(const LaidOutText& text, Vector2 origin, Color color, float alpha) {
  drawCalls_ += static_cast<int>(text.runs.size() + text.decorations.size());
  textRuns_ += static_cast<int>(text.runs.size());
  if (recording_) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Text;
    c.rect = {text.bounds.x + origin.x, text.bounds.y + origin.y, text.bounds.width, text.bounds.height};
    c.color = color.WithAlpha(color.a * alpha);
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
      if (i) c.text += '\n';
      c.text += text.lines[i].text;
    }
    c.clip = CurrentClip();
    commands_.push_back(std::move(c));
  }
}

void NullRenderer::PushClip(const Rect& rect) { clips_.push_back(Intersect(CurrentClip(), rect)); }

void NullRenderer::PopClip() {
  if (clips_.empty()) {
    Log::Warning("PopClip without a matching PushClip");
    return;
  }
  clips_.pop_back();
}

bool NullRenderer::SavePng(const std::string& path) {
  Log::Error("Cannot save " + path + ": this renderer keeps no pixels");
  return false;
}

bool NullRenderer::CaptureFrame(FramePixels&) { return false; }

}  // namespace Engine
