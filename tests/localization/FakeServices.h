// Recording stand-ins for the window manager and the sounds manager, registered in the locator.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Contracts/ISoundsManager.h"
#include "core/Contracts/IWindowsManager.h"
#include "core/ServiceLocator/ServiceLocatorManager.h"
#include "platform/host/Object.h"

class FakeSounds : public Engine::Object, public Quillfen::ISoundsManager {
 public:
  int clicks = 0;
  void PlayClick() override { ++clicks; }
};

class FakeWindows : public Engine::Object, public Quillfen::IWindowsManager {
 public:
  std::vector<std::string> calls;
  std::function<void()> onHideLanguageScreen;

  void HideLanguageScreen() override {
    calls.push_back("HideLanguageScreen");
    if (onHideLanguageScreen) onHideLanguageScreen();
  }
  void ShowLanguageScreen() override { calls.push_back("ShowLanguageScreen"); }
  void ShowConsentPage() override { calls.push_back("ShowConsentPage"); }
  void HideConsentPage() override { calls.push_back("HideConsentPage"); }
  void ShowPolicyScreen(Callback) override { calls.push_back("ShowPolicyScreen"); }
  void HidePolicyScreen(bool) override { calls.push_back("HidePolicyScreen"); }
  void ShowDescriptionScreen(int) override { calls.push_back("ShowDescriptionScreen"); }
  void HideDescriptionScreen() override { calls.push_back("HideDescriptionScreen"); }
  void ShowStartMenu() override { calls.push_back("ShowStartMenu"); }
  void ShowHelpScreen() override { calls.push_back("ShowHelpScreen"); }
  void HideHelpScreen(bool) override { calls.push_back("HideHelpScreen"); }
  void ShowSavingPopup() override { calls.push_back("ShowSavingPopup"); }
  void HideSavingPopup() override { calls.push_back("HideSavingPopup"); }
  void ShowSaveResultPopup(Quillfen::SaveStatus) override { calls.push_back("ShowSaveResultPopup"); }
  void HideSaveResultPopup() override { calls.push_back("HideSaveResultPopup"); }
  void ShowWatchAdPopup() override { calls.push_back("ShowWatchAdPopup"); }
  void HideWatchAdPopup() override { calls.push_back("HideWatchAdPopup"); }
  void ShowDisclaimerScreen(Callback) override { calls.push_back("ShowDisclaimerScreen"); }
  void HideDisclaimerScreen(bool) override { calls.push_back("HideDisclaimerScreen"); }
  void ShowInstallMinecraftPopup() override { calls.push_back("ShowInstallMinecraftPopup"); }
  void HideInstallMinecraftPopup() override { calls.push_back("HideInstallMinecraftPopup"); }
  void ShowPrevious() override { calls.push_back("ShowPrevious"); }
  void HidePrevious() override { calls.push_back("HidePrevious"); }
  void ShowSupportedVersionsPopup(Quillfen::SupportedVersionsPopupModel) override {
    calls.push_back("ShowSupportedVersionsPopup");
  }
  void HideSupportedVersionsPopup() override { calls.push_back("HideSupportedVersionsPopup"); }
  void ShowModSelectionMenu() override { calls.push_back("ShowModSelectionMenu"); }
  void HideModSelectionMenu() override { calls.push_back("HideModSelectionMenu"); }
};

struct FakeServices {
  std::shared_ptr<FakeWindows> windows = std::make_shared<FakeWindows>();
  std::shared_ptr<FakeSounds> sounds = std::make_shared<FakeSounds>();
  void Register() {
    auto& locator = Packages::ServiceLocator::ServiceLocatorManager::Instance();
    locator.Register<Quillfen::IWindowsManager>(windows);
    locator.Register<Quillfen::ISoundsManager>(sounds);
  }
};
