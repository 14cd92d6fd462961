// The pages of the pack screens and the transitions between them (IPackWindows), beside the
// window manager on the services object. My packs slides in over the page it is opened from at
// once, so its rows are on screen from the tap's frame, and that page is put away when the
// entrance has played (going back shows it again); a pack's page takes the place of My packs; the confirmation, the world picker and the result popup come over the current page and
// go back to it. Main thread only.
#pragma once

#include "packs/IPackWindows.h"
#include "platform/host/Component.h"
#include "ui/UiPage.h"

namespace Quillfen {

class ConfirmPopup;
class PackDetailsScreen;
class PackResultPopup;
class WorldPickerPopup;

class PackWindows : public Engine::Behaviour, public IPackWindows {
 public:
  static void Describe(Engine::FieldBuilder<PackWindows>& f) {
    f.Field("myPacksScreen", &PackWindows::myPacksScreen)
        .Field("packDetailsScreen", &PackWindows::packDetailsScreen)
        .Field("confirmPopup", &PackWindows::confirmPopup)
        .Field("worldPickerPopup", &PackWindows::worldPickerPopup)
        .Field("resultPopup", &PackWindows::resultPopup);
  }

  void ShowMyPacksScreen() override;
  void MyPacksScreenShown() override;
  void HideMyPacksScreen() override;
  void ShowPackDetailsScreen(const PackRow& pack, const std::vector<PackWorld>& worlds) override;
  void HidePackDetailsScreen() override;
  void ShowConfirmPopup(const std::string& message, Callback onYes) override;
  void HideConfirmPopup() override;
  void ShowWorldPickerPopup(const std::vector<PackWorld>& worlds,
                            std::function<void(const std::string& worldFolder)> onPick) override;
  void HideWorldPickerPopup() override;
  void ShowResultPopup(bool ok, const std::string& message) override;
  void HideResultPopup() override;

 private:
  static UiPage& Page(const Engine::Ref<UiPage>& page, const char* field);
  template <class T>
  static T& Screen(const Engine::Ref<UiPage>& page, const char* field);

  Engine::Ref<UiPage> myPacksScreen;
  Engine::Ref<UiPage> packDetailsScreen;
  Engine::Ref<UiPage> confirmPopup;
  Engine::Ref<UiPage> worldPickerPopup;
  Engine::Ref<UiPage> resultPopup;
};

}  // namespace Quillfen
