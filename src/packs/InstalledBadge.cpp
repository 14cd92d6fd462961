/*
 * Decides whether the badge shows by asking the importer, without installing, what it would do
 * with the entry's file. Enabling only marks a check as due and the next frame runs it, while a
 * change in the library checks at once if the object is active. Check starts a job on the library,
 * whose closure sets the badge.
 */
#include "packs/InstalledBadge.h"

#include "core/AppCore.h"
#include "packs/PackLibrary.h"
#include "platform/gameplugin/PackImporter.h"
#include "platform/host/Application.h"

namespace Quillfen {

void InstalledBadge::OnCreate() {
  if (badge) badge->SetActive(false);
  PackLibrary::Changed().AddListener(this, [this] {
    if (gameObject()->activeInHierarchy()) Check();
  });
}

void InstalledBadge::OnEnable() { due_ = true; }

void InstalledBadge::OnFrame() {
  if (!due_) return;
  due_ = false;
  Check();
}

void InstalledBadge::OnDestroy() { PackLibrary::Changed().RemoveListener(this); }

void InstalledBadge::Check() {
  AppCore* core = AppCore::Instance();
  if (!core || !badge) return;
  const std::string file = Engine::Application::assetsPath() + "/addons/" + core->GetModDescription(modId).modFileName;
  PackLibrary& library = PackLibrary::Current();
  if (!library.GameFolderExists()) {
    badge->SetActive(false);
    return;
  }
  Engine::GamePluginSettings settings = library.Settings();
  // Answers may arrive after a newer check has started. If checks 1 and 2 are both running, asked_
  // is 2, so the answer with ticket 1 is dropped.
  std::uint64_t ticket = ++asked_;
  Engine::Ref<InstalledBadge> self(this);
  library.Start([self, ticket, file, settings]() -> std::function<void()> {
    Engine::ImportOptions options;
    options.dryRun = true;
    options.fromManifests = true;  // only whether it is installed: nothing needs unpacking
    Engine::ImportResult result = Engine::Import(file, settings, options);
    // A newer version in the game counts as installed too.
    bool installed = result.alreadyInstalled || result.newerInstalled;
    return [self, ticket, installed] {
      if (self && self->asked_ == ticket && self->badge) self->badge->SetActive(installed);
    };
  });
}

}  // namespace Quillfen
