/*
 * Ties a button to the state of the game folder: it can be pressed only while the library finds no
 * folder. The state is read again when the component is enabled and on each change the library
 * announces, and a tap leads to FolderChoice::Start.
 */
#include "packs/FolderChoiceButton.h"

#include "core/Contracts/ISoundsManager.h"
#include "core/ServiceLocator/ServiceLocatorManager.h"
#include "packs/FolderChoice.h"
#include "packs/PackLibrary.h"
#include "platform/host/Input.h"

namespace Quillfen {

void FolderChoiceButton::OnCreate() {
  if (auto* button = GetComponent<Engine::Button>()) button->onClick.AddListener(this, [this] { OnTap(); });
  // After a choice the button goes; while the folder is missing it is offered.
  PackLibrary::Changed().AddListener(this, [this] { OnEnable(); });
}

void FolderChoiceButton::OnDestroy() {
  if (auto* button = GetComponent<Engine::Button>()) button->onClick.RemoveListener(this);
  // The listener captures `this`, so it has to go before the component does.
  PackLibrary::Changed().RemoveListener(this);
}

void FolderChoiceButton::OnEnable() {
  if (auto* button = GetComponent<Engine::Button>()) button->SetInteractable(!PackLibrary::Current().GameFolderExists());
}

void FolderChoiceButton::OnTap() {
  if (Engine::Input::touchCount() > 1) return;
  if (auto sounds = Packages::ServiceLocator::ServiceLocatorManager::Instance().Resolve<ISoundsManager>()) sounds->PlayClick();
  FolderChoice::Start();
}

}  // namespace Quillfen
