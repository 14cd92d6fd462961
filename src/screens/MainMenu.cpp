#include "screens/MainMenu.h"

#include "core/SoundsManager.h"
#include "localization/LanguagePopup.h"
#include "localization/Languages.h"
#include "packs/IPackWindows.h"
#include "platform/host/Input.h"
#include "platform/phrases/PhraseTable.h"

namespace Quillfen {

void MainMenu::OnCreate() {
  BasePopup::OnCreate();
  if (toModDescriptions) toModDescriptions->onClick.AddListener(this, [this] { ToModDescriptions(); });
  if (manualBtn) manualBtn->onClick.AddListener(this, [this] { ShowManual(); });
  if (languageBtn) languageBtn->onClick.AddListener(this, [this] { ShowLanguageScreen(); });
  if (soundBtn) soundBtn->onValueChanged.AddListener(this, [this](bool isOn) { SoundToggleClick(isOn); });
  if (privacyBtn) privacyBtn->onClick.AddListener(this, [this] { ShowPrivacyScreen(); });
  if (myPacksBtn) myPacksBtn->onClick.AddListener(this, [this] { ShowMyPacks(); });
  Language::LanguagePopup::OnLanguageChanged.AddListener(this, [this] { UpdateLangButton(); });
}

void MainMenu::OnFirstFrame() {
  BasePopup::OnFirstFrame();
  // Raises SoundToggleClick when the authored state differs.
  soundBtn->SetIsOn(SoundsManager::IsSoundOn());
  UpdateLangButton();
}

void MainMenu::OnDestroy() {
  BasePopup::OnDestroy();
  if (toModDescriptions) toModDescriptions->onClick.RemoveAllListeners();
  if (manualBtn) manualBtn->onClick.RemoveAllListeners();
  if (languageBtn) languageBtn->onClick.RemoveAllListeners();
  if (soundBtn) soundBtn->onValueChanged.RemoveAllListeners();
  if (privacyBtn) privacyBtn->onClick.RemoveAllListeners();
  if (myPacksBtn) myPacksBtn->onClick.RemoveAllListeners();
  Language::LanguagePopup::OnLanguageChanged.RemoveListener(this);
}

bool MainMenu::IgnoresTap() const { return Engine::Input::touchCount() > 1 || IsButtonsBlocked(); }

void MainMenu::ToModDescriptions() {
  if (IgnoresTap()) return;
  soundsManager->PlayClick();
  windowsManager->ShowWatchAdPopup();
}

void MainMenu::ShowManual() {
  if (IgnoresTap()) return;
  soundsManager->PlayClick();
  windowsManager->ShowHelpScreen();
}

void MainMenu::ShowLanguageScreen() {
  if (IgnoresTap()) return;
  soundsManager->PlayClick();
  windowsManager->ShowLanguageScreen();
}

void MainMenu::ShowPrivacyScreen() {
  if (IgnoresTap()) return;
  soundsManager->PlayClick();
  windowsManager->ShowPolicyScreen(nullptr);
}

void MainMenu::ShowMyPacks() {
  if (IgnoresTap()) return;
  soundsManager->PlayClick();
  if (auto* packWindows = IPackWindows::Find()) packWindows->ShowMyPacksScreen();
}

void MainMenu::SoundToggleClick(bool isOn) {
  SoundsManager::IsSoundOn(isOn);
  soundsManager->PlayClick();
}

void MainMenu::UpdateLangButton() {
  const std::string& language = Engine::PhraseTable::Shared().CurrentLanguage();
  auto current = [&language](Engine::SystemLanguage row) {
    const Language::LanguageInfo* info = Language::FindLanguage(row);
    return info && language == info->phraseColumn;
  };
  bool ru = current(Engine::SystemLanguage::Russian);
  bool id = current(Engine::SystemLanguage::Indonesian);
  ruLangImage->gameObject()->SetActive(ru);
  idLangImage->gameObject()->SetActive(id);
  enLangImage->gameObject()->SetActive(!ru && !id);
}

}  // namespace Quillfen
