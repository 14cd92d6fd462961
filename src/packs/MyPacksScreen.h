// My packs: every behaviour, resource and skin pack, template and world in the game's folder,
// sorted by kind and then name, each with its picture, name, version and kind, and a one-line
// status. A tap on a row opens the pack's page.
//
// The folder is read on a worker each time the screen is shown, and again when a change or an
// install elsewhere may have changed it; until the first answer the screen shows its loading
// text, after it the last answer until the next. Only the rows in view (and one beyond each
// edge) exist: scrolling moves rows from one edge to the other and fills them again, so the
// screen costs the same with ten packs or ten thousand. A row is named packK while it shows the
// K-th pack, in the order shown. Without a game folder
// the screen says so and offers to choose one. Rows, like the menu's buttons, ignore taps with
// two or more fingers on the screen and while the screen's entrance or exit plays.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "packs/PackEntryBuilder.h"
#include "packs/PackInventory.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"
#include "ui/BasePopup.h"

namespace Quillfen {

class MyPacksScreen : public BasePopup {
 public:
  static void Describe(Engine::FieldBuilder<MyPacksScreen>& f) {
    f.Inherit<BasePopup>()
        .Field("content", &MyPacksScreen::content)
        .Field("loadingText", &MyPacksScreen::loadingText)
        .Field("messageText", &MyPacksScreen::messageText)
        .Field("chooseFolderBtn", &MyPacksScreen::chooseFolderBtn)
        .Field("viewport", &MyPacksScreen::viewport)
        .Field("padding", &MyPacksScreen::padding)
        .Field("spacing", &MyPacksScreen::spacing);
  }

  void OnCloseEvent() override;
  // Reads the folder again; the rows stay until the answer.
  void Refresh();
  void OnEntryTap(std::size_t index);
  void ChooseFolder();

  // What the screen shows: for tests and the benchmark.
  const PackInventory* Inventory() const { return inventory_.get(); }
  // Row objects that exist now.
  std::size_t RowCount() const { return rows_.size(); }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  void Fill(std::shared_ptr<const PackInventory> inventory);
  // Gives the rows in view their packs; with `all`, fills every row again (new answer, language).
  void Place(bool all);
  void FillRow(PackEntryView& view, std::size_t index);
  void UpdateTexts();
  bool IgnoresTap() const;

  Engine::Ref<Engine::RectTransform> content;
  Engine::Ref<Engine::GameObject> loadingText;
  Engine::Ref<Engine::Text> messageText;
  Engine::Ref<Engine::Button> chooseFolderBtn;
  Engine::Ref<Engine::RectTransform> viewport;  // the scroll view's own rectangle
  float padding = 24;  // above the first row and below the last
  float spacing = 20;

  std::shared_ptr<const PackInventory> inventory_;
  std::vector<PackEntryView> rows_;
  std::vector<std::ptrdiff_t> shows_;  // the pack each row shows, -1 for none
  float placedAt_ = -1;                // the scroll offset the rows were placed for
  bool entering_ = false;              // until the entrance has played
  bool readDue_ = false;               // enabled since the last read was started
  std::uint64_t reading_ = 0;          // the answer that counts; older ones are dropped
};

}  // namespace Quillfen
