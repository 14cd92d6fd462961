// A page: a screen or popup shown and hidden by activating its object, which remembers the page
// it was opened from (its back target) and records itself in the page history when shown.
// Where the object also carries a BasePopup with animation, showing and hiding play it.
// The back key reaches only the page in front (see IsInFront), once per press. A page that
// starts leaving takes no more input until it is shown again.
// Adding a UiPage adds an InputGroup to its object when there is none. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "core/Contracts/IUiPageController.h"
#include "platform/host/Component.h"
#include "platform/widgets/InputGroup.h"
#include "platform/widgets/Scrollbar.h"

class BasePopup;

// Scrolls its page's content back to the start whenever it is enabled or asked.
class ContentToUp : public Engine::Behaviour {
 public:
  static void Describe(Engine::FieldBuilder<ContentToUp>& f) {
    f.Field("scrollbar", &ContentToUp::scrollbar).Field("valueBasePosition", &ContentToUp::valueBasePosition);
  }
  void ToStart();

 protected:
  void OnEnable() override { ToStart(); }

 private:
  Engine::Ref<Engine::Scrollbar> scrollbar;
  float valueBasePosition = 1;
};

namespace Quillfen {

class UiPage : public Engine::Behaviour {
 public:
  static void Describe(Engine::FieldBuilder<UiPage>& f) {
    f.Field("hideIsByEscape", &UiPage::hideIsByEscape)
        .Field("deactivateIsStart", &UiPage::deactivateIsStart)
        .Field("content", &UiPage::content);
  }

  // Navigates here from the active page: with withoutHide the active page stays visible below.
  // Without it, the active page's exit plays first; with no active page that is a
  // NullReferenceException.
  void ShowThis(bool withoutHide);
  // Activates the object only: no history entry, no back target, no animation.
  void ShowThisDirectly();
  // Deactivates the object only.
  void HideThis();
  // Hides this page at once and brings its back target back (which appends it to the history).
  void Back();
  // Brings this page back as the active page.
  void ShowPrevent();
  // Lets this page's input group receive input again if it is the active page; else hides it.
  void ShowActive();
  // The page is on its way out: its widgets and the back key leave it alone until it is shown
  // again. One tap must not start a second navigation from a page that is already leaving.
  void BlockInput();
  // Whether this page is the one in front: active, not leaving, the page shown last among those
  // still up, and not covered by anything else (an overlay page, a full-screen ad).
  bool IsInFront() const;

  UiPage* BackTarget() const { return hide.Get(); }

 protected:
  virtual void Initialize();
  void ShowOperation();
  void Show();
  void Hide();

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  void ShowSteps(const Engine::Ref<UiPage>& previous, bool withoutHide);
  void PlayShowAnimation();
  void PlayHideAnimation(std::function<void()> continuation);
  BasePopup* AnimatedPopup() const;
  bool IsCovered() const;
  // The page's input group: the one kept at the first frame, or before it the object's own.
  Engine::InputGroup* Group() const { return canvas ? canvas.Get() : GetComponent<Engine::InputGroup>(); }
  // The page shown last among those still up, or null.
  UiPage* LatestPageUp() const;

  Engine::Ref<UiPage> hide;
  Engine::Ref<Engine::InputGroup> canvas;
  bool hideIsByEscape = false;
  bool deactivateIsStart = true;
  Engine::Ref<ContentToUp> content;
  Engine::Owned<IUiPageController> uiPageController;
  uint64_t broughtBackInFrame = UINT64_MAX;
  uint64_t shownAgainInFrame = UINT64_MAX;  // ShowPrevent's frame
};

}  // namespace Quillfen
