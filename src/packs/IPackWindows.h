// Navigation among the pack screens: My packs, a pack's page, the confirmation, the world
// picker and the result of an import. As with IWindowsManager, screens never show or hide each
// other; they ask the component that implements this (on the scene's services object), which
// they find with Find(). Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "packs/PackInventory.h"
#include "platform/host/Host.h"

namespace Quillfen {

class IPackWindows {
 public:
  using Callback = std::function<void()>;
  virtual ~IPackWindows() = default;

  // The one in the scene, or null.
  static IPackWindows* Find() { return Engine::FindFirstObjectOfType<IPackWindows>(); }

  virtual void ShowMyPacksScreen() = 0;
  // My packs tells when its entrance has played: the page it came over is put away then.
  virtual void MyPacksScreenShown() = 0;
  virtual void HideMyPacksScreen() = 0;
  virtual void ShowPackDetailsScreen(const PackRow& pack, const std::vector<PackWorld>& worlds) = 0;
  virtual void HidePackDetailsScreen() = 0;
  // Over the current page; `onYes` runs after the popup has gone.
  virtual void ShowConfirmPopup(const std::string& message, Callback onYes) = 0;
  virtual void HideConfirmPopup() = 0;
  // Over the current page; `onPick` gets the world's folder name after the popup has gone.
  virtual void ShowWorldPickerPopup(const std::vector<PackWorld>& worlds,
                                    std::function<void(const std::string& worldFolder)> onPick) = 0;
  virtual void HideWorldPickerPopup() = 0;
  // The outcome of a change, an import or a folder choice, over the current page.
  virtual void ShowResultPopup(bool ok, const std::string& message) = 0;
  virtual void HideResultPopup() = 0;
};

}  // namespace Quillfen
