#include "ads/ConsentPage.h"

#include "core/ServiceLocator/ServiceLocatorManager.h"
#include "platform/host/Application.h"
#include "platform/host/Log.h"

namespace Quillfen::UI {

void ConsentPage::OnFirstFrame() {
  BasePopup::OnFirstFrame();
  adsManager = Packages::ServiceLocator::ServiceLocatorManager::Instance().Resolve<IAdsManager>();
  admobToggle->onValueChanged.AddListener(this, [this](bool on) { adsManager->IsPersonalizeAdsAdmob(on); });
  unityAdsToggle->onValueChanged.AddListener(this, [this](bool on) { adsManager->IsPersonalizeAdsUnity(on); });
  settingsButton->onClick.AddListener(this, [this] {
    Engine::Log::Info(" CS SETTINGS");
    ShowToggles();
  });
  acceptButton->onClick.AddListener(this, [this] {
    Engine::Log::Info(" CS ACCEPT");
    adsManager->IsPersonalizeAdsAdmob(admobToggle->isOn());
    adsManager->IsPersonalizeAdsUnity(unityAdsToggle->isOn());
    windowsManager->HideConsentPage();
  });
  admobPolicyButton->onClick.AddListener([url = admobPolicyUrl] { Engine::Application::OpenURL(url); });
  unityPolicyButton->onClick.AddListener([url = unityPolicyUrl] { Engine::Application::OpenURL(url); });
  ShowConsentText();
}

void ConsentPage::ShowConsentText() {
  settingsTextHeader->SetActive(false);
  mainSubPage->SetActive(true);
  settingsSubPage->SetActive(false);
}

void ConsentPage::ShowToggles() {
  bool wasShown = showToggles;
  showToggles = !showToggles;
  if (wasShown) {
    settingsTextHeader->SetActive(false);
    ShowConsentText();
  } else {
    settingsTextHeader->SetActive(true);
    mainSubPage->SetActive(false);
    settingsSubPage->SetActive(true);
  }
}

void ConsentPage::OnDestroy() {
  BasePopup::OnDestroy();
  for (auto* button : {acceptButton.Get(), admobPolicyButton.Get(), unityPolicyButton.Get()})
    if (button) button->onClick.RemoveAllListeners();
  // The switches and the settings button keep calling into this page: take those listeners
  // off too, or they would reach a destroyed page.
  if (admobToggle) admobToggle->onValueChanged.RemoveListener(this);
  if (unityAdsToggle) unityAdsToggle->onValueChanged.RemoveListener(this);
  if (settingsButton) settingsButton->onClick.RemoveListener(this);
}

}  // namespace Quillfen::UI
