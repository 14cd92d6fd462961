// Files dropped on the window (or named by the script command `drop`) are imported as one set,
// as `quillfen import FILE...` does: the saving popup shows while they import on a worker, then
// the result popup names what each file installed, or why it was not imported (failures first). Files dropped
// while a set is importing form the next set. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "packs/PackLibrary.h"

namespace Quillfen::DropImport {

void Start(std::vector<std::string> files);
// The result popup's message for a set.
std::string Summary(const std::vector<DroppedFileResult>& results);

}  // namespace Quillfen::DropImport
