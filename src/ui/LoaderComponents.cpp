#include "ui/LoaderComponents.h"

#include "ui/LoaderScript.h"
#include "ui/LoadingTextAnimator.h"

namespace Quillfen {

void RegisterLoaderComponents(Engine::TypeRegistry& registry) {
  registry.Register<LoaderScript>();
  registry.Register<LoadingTextAnimator>();
}

}  // namespace Quillfen
