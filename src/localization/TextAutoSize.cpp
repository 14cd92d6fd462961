#include "localization/TextAutoSize.h"

namespace Language {

void TextAutoSize::ReboundRectTransformHeightFitText() {
  if (_textMesh->autoSize()) return;
  float height = _textMesh->GetPreferredHeight(_transform->rect().width);
  _transform->SetSizeWithCurrentAnchors(Engine::RectAxis::Vertical, height);
}

}  // namespace Language
