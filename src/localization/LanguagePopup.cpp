#include "localization/LanguagePopup.h"

#include "core/DoWithDelayUtil.h"
#include "platform/phrases/PhraseTable.h"

namespace Language {

void LanguagePopup::OnCreate() {
  BasePopup::OnCreate();
  ruButton->onClick.AddListener(this, [this] { OnRuLangButtonClick(); });
  enButton->onClick.AddListener(this, [this] { OnEnLangButtonClick(); });
  idButton->onClick.AddListener(this, [this] { OnIdLangButtonClick(); });
  okButton->onClick.AddListener(this, [this] { OnOkButtonClick(); });
}

void LanguagePopup::OnFirstFrame() {
  BasePopup::OnFirstFrame();
  UpdateLangButton();
}

void LanguagePopup::OnDestroy() {
  BasePopup::OnDestroy();
  for (const auto& button : {ruButton, enButton, idButton, okButton})
    if (button) button->onClick.RemoveAllListeners();
}

void LanguagePopup::OnEnLangButtonClick() {
  soundsManager->PlayClick();
  Engine::PhraseTable::Shared().SetCurrentLanguage(EN);
  ScheduleNotification();
  UpdateLangButton();
}

void LanguagePopup::OnRuLangButtonClick() {
  soundsManager->PlayClick();
  Engine::PhraseTable::Shared().SetCurrentLanguage(RU);
  ScheduleNotification();
  UpdateLangButton();
}

void LanguagePopup::OnIdLangButtonClick() {
  Engine::PhraseTable::Shared().SetCurrentLanguage(ID);
  ScheduleNotification();
  UpdateLangButton();
}

void LanguagePopup::OnOkButtonClick() {
  windowsManager->HideLanguageScreen();
  if (pendingNotifications_ == 0) return;
  pendingNotifications_ = 0;
  OnLanguageChanged.Invoke();
}

void LanguagePopup::ScheduleNotification() {
  ++pendingNotifications_;
  ExtensionMethods::DoWithDelay(this, kNotificationDelay, [this] {
    // OK may have raised it already.
    if (pendingNotifications_ == 0) return;
    --pendingNotifications_;
    OnLanguageChanged.Invoke();
  });
}

void LanguagePopup::UpdateLangButton() {
  const std::string& current = Engine::PhraseTable::Shared().CurrentLanguage();
  bool ru = current == RU, id = current == ID, en = current == EN;
  if (!ru && !id && !en) return;
  enButtonCheck->gameObject()->SetActive(en);
  idButtonCheck->gameObject()->SetActive(id);
  ruButtonCheck->gameObject()->SetActive(ru);
}

}  // namespace Language
