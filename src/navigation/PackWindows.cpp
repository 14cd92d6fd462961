#include "navigation/PackWindows.h"

#include "packs/ConfirmPopup.h"
#include "packs/PackDetailsScreen.h"
#include "packs/PackResultPopup.h"
#include "packs/WorldPickerPopup.h"
#include "platform/host/Exceptions.h"

namespace Quillfen {

UiPage& PackWindows::Page(const Engine::Ref<UiPage>& page, const char* field) {
  UiPage* p = page.Get();
  if (!p) throw Engine::NullReferenceException(std::string("PackWindows.") + field + " is not set");
  return *p;
}

template <class T>
T& PackWindows::Screen(const Engine::Ref<UiPage>& page, const char* field) {
  T* screen = Page(page, field).GetComponent<T>();
  if (!screen) throw Engine::NullReferenceException(std::string("PackWindows.") + field + " has no screen component");
  return *screen;
}

// Over the menu, so the list is on screen within the tap's frame instead of after the menu's exit.
void PackWindows::ShowMyPacksScreen() { Page(myPacksScreen, "myPacksScreen").ShowThis(true); }

void PackWindows::MyPacksScreenShown() {
  UiPage& page = Page(myPacksScreen, "myPacksScreen");
  if (UiPage* under = page.BackTarget(); under && under != &page && page.gameObject()->activeInHierarchy())
    under->HideThis();
}
void PackWindows::HideMyPacksScreen() { Page(myPacksScreen, "myPacksScreen").Back(); }

void PackWindows::ShowPackDetailsScreen(const PackRow& pack, const std::vector<PackWorld>& worlds) {
  // A tap before My packs' entrance has played leaves the page it came over still up.
  MyPacksScreenShown();
  Screen<PackDetailsScreen>(packDetailsScreen, "packDetailsScreen").SetPack(pack, worlds);
  Page(packDetailsScreen, "packDetailsScreen").ShowThis(false);
}

void PackWindows::HidePackDetailsScreen() { Page(packDetailsScreen, "packDetailsScreen").Back(); }

void PackWindows::ShowConfirmPopup(const std::string& message, Callback onYes) {
  Screen<ConfirmPopup>(confirmPopup, "confirmPopup").Ask(message, std::move(onYes));
  Page(confirmPopup, "confirmPopup").ShowThis(true);
}

void PackWindows::HideConfirmPopup() { Page(confirmPopup, "confirmPopup").Back(); }

void PackWindows::ShowWorldPickerPopup(const std::vector<PackWorld>& worlds,
                                       std::function<void(const std::string&)> onPick) {
  Screen<WorldPickerPopup>(worldPickerPopup, "worldPickerPopup").SetWorlds(worlds, std::move(onPick));
  Page(worldPickerPopup, "worldPickerPopup").ShowThis(true);
}

void PackWindows::HideWorldPickerPopup() { Page(worldPickerPopup, "worldPickerPopup").Back(); }

void PackWindows::ShowResultPopup(bool ok, const std::string& message) {
  Screen<PackResultPopup>(resultPopup, "resultPopup").SetResult(ok, message);
  Page(resultPopup, "resultPopup").ShowThis(true);
}

void PackWindows::HideResultPopup() { Page(resultPopup, "resultPopup").Back(); }

}  // namespace Quillfen
