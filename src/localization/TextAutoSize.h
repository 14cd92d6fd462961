// Re-fits the height of a text element's rectangle to its text, keeping the width and the
// anchors. A text that sizes its font automatically keeps its height. Owned by one
// TextLocalization; main thread only.
#pragma once

#include "platform/host/Object.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"

namespace Language {

class TextAutoSize {
 public:
  TextAutoSize(Engine::RectTransform* transform, Engine::Text* textMesh) : _transform(transform), _textMesh(textMesh) {}

  void ReboundRectTransformHeightFitText();

 private:
  const Engine::Ref<Engine::RectTransform> _transform;
  const Engine::Ref<Engine::Text> _textMesh;
};

}  // namespace Language
