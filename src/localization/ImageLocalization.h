// Gives the image on its object one picture per language, following NowLanguage: the picture of
// the current language, else the English one.
//
// Authoring faults, each reported once as a warning: a language listed twice (the first entry
// wins), and a list with neither the current language nor English (the picture then stays as it
// is). The listener on NowLanguage is added before the first frame and removed when the
// component is destroyed. Main thread only.
#pragma once

#include <map>
#include <vector>

#include "localization/LocalizedSprite.h"
#include "platform/host/Component.h"
#include "platform/widgets/Image.h"

namespace Language {

class ImageLocalization : public Engine::Behaviour {
 public:
  static void Describe(Engine::FieldBuilder<ImageLocalization>& f) {
    f.Field("localizedImages", &ImageLocalization::localizedImages);
  }

  std::vector<LocalizedSprite> localizedImages;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  void ChangeLanguage(Engine::SystemLanguage language);

  Engine::Ref<Engine::Image> _image;
  std::map<Engine::SystemLanguage, Engine::AssetPath> _localizedImages;
  bool listening_ = false;
  bool reportedMissing_ = false;
};

}  // namespace Language
