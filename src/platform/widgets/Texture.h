// A picture for a RawImage: a file, or encoded bytes held in memory (a downloaded ad icon).
// It is decoded by whichever renderer draws it (renderers cache by path or key), so headless
// runs without a renderer never decode it. Plain object; main thread only.
//
//   rawImage->SetTexture(Texture::FromMemory("ad-icon-42", std::move(pngBytes)));
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/Object.h"
#include "platform/render/Renderer.h"

namespace Engine {

class Texture : public Object {
 public:
  static std::shared_ptr<Texture> FromFile(std::string path);
  // Renderers cache decoded pictures by key: give each distinct picture a key of its own.
  static std::shared_ptr<Texture> FromMemory(std::string key, std::vector<std::uint8_t> bytes);

  // The file path, or the key of bytes in memory.
  const std::string& key() const { return key_; }
  bool inMemory() const { return inMemory_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  // The renderer's handle for this picture (zero when it cannot be decoded).
  TextureHandle Resolve(Renderer& renderer) const;

 private:
  std::string key_;
  bool inMemory_ = false;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace Engine
