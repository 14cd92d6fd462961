#pragma once

namespace Quillfen {

// What an install button asks of the supported-versions popup.
struct SupportedVersionsPopupModel {
  bool isAuto = false;                 // true: hand the copy to the content opener; false: the plugin
  int targetId = 0;                    // the mod id: index into the application core's catalogue
  bool versionWarningDisabled = false;  // show the versions text alone, without the warning
};

}  // namespace Quillfen
