// A pack's page: its name, version and kind, the status line (`status`), the description from
// its manifest, the packs it needs (present or missing), the worlds that have it on, and the
// problems found (`problems`), each as one sentence of what to do.
//
// Remove asks first; a pack that other installed packs need asks a second time, naming them,
// and is then removed as the command line's --force does. Turn on in a world opens the world
// picker and turns the pack (and what it needs) on in the chosen world. Both run the pack
// commands' own code on a worker, under the game folder's lock; the page shows the pack again
// as it is afterwards, and a removed pack's page goes back to the list. Buttons ignore taps with
// two or more fingers on the screen, while the page animates, and while a change runs.
// Main thread only.
#pragma once

#include <vector>

#include "packs/PackInventory.h"
#include "packs/PackLibrary.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"
#include "ui/BasePopup.h"

namespace Quillfen {

class PackDetailsScreen : public BasePopup {
 public:
  static void Describe(Engine::FieldBuilder<PackDetailsScreen>& f) {
    f.Inherit<BasePopup>()
        .Field("titleText", &PackDetailsScreen::titleText)
        .Field("detailText", &PackDetailsScreen::detailText)
        .Field("statusText", &PackDetailsScreen::statusText)
        .Field("descriptionText", &PackDetailsScreen::descriptionText)
        .Field("dependenciesText", &PackDetailsScreen::dependenciesText)
        .Field("worldsText", &PackDetailsScreen::worldsText)
        .Field("problemsText", &PackDetailsScreen::problemsText)
        .Field("removeBtn", &PackDetailsScreen::removeBtn)
        .Field("enableBtn", &PackDetailsScreen::enableBtn);
  }

  void SetPack(const PackRow& pack, const std::vector<PackWorld>& worlds);
  const PackRow& Pack() const { return pack_; }
  void Remove();
  void Enable();
  void OnCloseEvent() override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  bool IgnoresTap() const;
  void UpdateTexts();
  void RunRemove(bool force);
  void Finished(const PackChangeResult& result, bool removed, const std::string& worldFolder);
  // Reads the folder again and shows this pack as it is now.
  void Reload();

  Engine::Ref<Engine::Text> titleText;
  Engine::Ref<Engine::Text> detailText;
  Engine::Ref<Engine::Text> statusText;
  Engine::Ref<Engine::Text> descriptionText;
  Engine::Ref<Engine::Text> dependenciesText;
  Engine::Ref<Engine::Text> worldsText;
  Engine::Ref<Engine::Text> problemsText;
  Engine::Ref<Engine::Button> removeBtn;
  Engine::Ref<Engine::Button> enableBtn;

  PackRow pack_;
  std::vector<PackWorld> worlds_;
  bool busy_ = false;
};

}  // namespace Quillfen
