// An on/off switch. A click flips isOn; setting isOn raises onValueChanged only when the value
// changes (SetIsOnWithoutNotify never does). The authored graphic (a check mark) is shown while
// on: its component is enabled, and disabled while off. Main thread only.
//
//   soundToggle->onValueChanged.AddListener(this, [this](bool on) { SoundToggleClick(on); });
//   soundToggle->SetIsOn(SoundsManager::IsSoundOn());
#pragma once

#include "platform/host/Event.h"
#include "platform/widgets/Selectable.h"

namespace Engine {

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  static void Describe(FieldBuilder<Toggle>& f) {
    f.Inherit<Selectable>().Field("isOn", &Toggle::isOn_).Field("graphic", &Toggle::graphic_);
  }

  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  Graphic* graphic() const { return graphic_.Get(); }
  void SetGraphic(Graphic* g);

  void OnPointerClick(const PointerEventData& event) override;

 protected:
  void OnEnable() override;

 private:
  void ShowGraphic();

  bool isOn_ = false;
  Ref<Graphic> graphic_;
};

}  // namespace Engine
