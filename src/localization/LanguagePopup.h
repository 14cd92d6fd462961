// The language screen: one button per interface language with a check mark each, and OK. A
// language button switches the phrase table's current language and, a thirtieth of a second
// later, raises OnLanguageChanged for the screens that build their texts in code.
//
// The notification is a delayed action hosted by this popup: hiding the screen within that
// thirtieth of a second drops it (the table has switched all the same). Main thread only.
//
//   Language::LanguagePopup::OnLanguageChanged.AddListener(this, [this] { UpdateLangButton(); });
//   Language::LanguagePopup::OnLanguageChanged.RemoveListener(this);
#pragma once

#include <string>

#include "platform/host/PerHost.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "ui/BasePopup.h"

namespace Language {

class LanguagePopup : public ::BasePopup {
 public:
  static inline Engine::PerHostEvent<> OnLanguageChanged;

  static void Describe(Engine::FieldBuilder<LanguagePopup>& f) {
    f.Inherit<::BasePopup>()
        .Field("ruButton", &LanguagePopup::ruButton)
        .Field("enButton", &LanguagePopup::enButton)
        .Field("idButton", &LanguagePopup::idButton)
        .Field("okButton", &LanguagePopup::okButton)
        .Field("ruButtonCheck", &LanguagePopup::ruButtonCheck)
        .Field("enButtonCheck", &LanguagePopup::enButtonCheck)
        .Field("idButtonCheck", &LanguagePopup::idButtonCheck);
  }

  // Shows the check mark of the phrase table's current language; other names change nothing.
  void UpdateLangButton();

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  // The phrase-table columns of Languages.h; the authored buttons are one per language.
  static constexpr const char* RU = "Russian";
  static constexpr const char* EN = "English";
  static constexpr const char* ID = "Indonesian";
  // One thirtieth of a second, as the single-precision float it is stored in.
  static constexpr float kNotificationDelay = 0.033333335f;

  void OnEnLangButtonClick();
  void OnRuLangButtonClick();
  void OnIdLangButtonClick();
  void OnOkButtonClick();
  void ScheduleNotification();

  // Language taps whose notification is still to come. OK raises it at once when one is: the
  // popup closes before the delay is over, and the screens must not stay in the old language.
  int pendingNotifications_ = 0;

  Engine::Ref<Engine::Button> ruButton;
  Engine::Ref<Engine::Button> enButton;
  Engine::Ref<Engine::Button> idButton;
  Engine::Ref<Engine::Button> okButton;
  Engine::Ref<Engine::Image> ruButtonCheck;
  Engine::Ref<Engine::Image> enButtonCheck;
  Engine::Ref<Engine::Image> idButtonCheck;
};

}  // namespace Language
