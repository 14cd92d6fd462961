#include "platform/widgets/Texture.h"

namespace Engine {

std::shared_ptr<Texture> Texture::FromFile(std::string path) {
  auto t = std::make_shared<Texture>();
  t->key_ = std::move(path);
  return t;
}

std::shared_ptr<Texture> Texture::FromMemory(std::string key, std::vector<std::uint8_t> bytes) {
  auto t = std::make_shared<Texture>();
  t->key_ = std::move(key);
  t->inMemory_ = true;
  t->bytes_ = std::move(bytes);
  return t;
}

TextureHandle Texture::Resolve(Renderer& renderer) const {
  if (key_.empty()) return {};
  if (inMemory_) return renderer.LoadTextureFromMemory(key_, bytes_);
  return renderer.LoadTexture(key_);
}

}  // namespace Engine
