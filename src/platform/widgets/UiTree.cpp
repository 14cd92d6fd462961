#include "platform/widgets/UiTree.h"

namespace Engine {
namespace {

void FindCanvases(GameObject* object, std::vector<Canvas*>& out) {
  if (object->IsDestroyed() || !object->activeSelf()) return;
  if (Canvas* c = object->GetComponent<Canvas>()) {
    out.push_back(c);
    return;
  }
  for (const auto& child : object->children()) FindCanvases(child.get(), out);
}

}  // namespace

std::vector<Canvas*> UiTree::RootCanvases(const Host& host) {
  std::vector<Canvas*> out;
  for (GameObject* root : host.Roots()) FindCanvases(root, out);
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
  return out;
}

}  // namespace Engine
