// "Choose folder": asks the desktop's folder chooser for the game's data folder on a worker,
// then uses and stores the answer (PackLibrary::ChooseGameDir) and says so in the result popup;
// with no chooser on the desktop the popup says what to install or how to give the folder.
// A cancel changes nothing. A folder that holds com.mojang stands for that com.mojang. While a
// chooser is open, Start does nothing.
// Main thread only.
#pragma once

#include <filesystem>

namespace Quillfen::FolderChoice {

void Start();
// The folder the answer stands for.
std::filesystem::path GameFolderFor(const std::filesystem::path& chosen);

}  // namespace Quillfen::FolderChoice
