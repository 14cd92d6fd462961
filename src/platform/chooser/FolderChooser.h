// Asks the user for a folder with the desktop's own chooser. Backends, tried in this order by
// the desktop chooser:
//
//   portal   org.freedesktop.portal.FileChooser.OpenFile with directory=true on the session
//            bus; the answer is the Response signal of the request object the call names
//   zenity   zenity --file-selection --directory
//   kdialog  kdialog --getexistingdirectory
//
// A backend that is not there (no session bus or no portal service, the program not on PATH)
// hands on to the next; one that answers, also with a cancel, ends the search. Tests and
// headless runs use the stand-in, which answers from a queue.
//
// Choose blocks until the user answers: call it on a worker thread. The seam (Use/Current) is
// per process, set by the composition before any worker starts.
//
//   auto result = Engine::FolderChooser::Current()->Choose("Choose the game folder");
//   if (result.outcome == Engine::FolderChoiceOutcome::Chosen) Use(result.folder);
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Engine {

enum class FolderChoiceOutcome {
  Chosen,
  Cancelled,
  NoChooser,  // no backend is there; `message` says what was tried
  Failed,     // a backend broke; `message` says how
};

struct FolderChoice {
  FolderChoiceOutcome outcome = FolderChoiceOutcome::NoChooser;
  std::filesystem::path folder;
  std::string message;
};

class IFolderChooser {
 public:
  virtual ~IFolderChooser() = default;
  // Any thread; blocks.
  virtual FolderChoice Choose(const std::string& title) = 0;
};

// The portal over the session bus ($DBUS_SESSION_BUS_ADDRESS).
class PortalFolderChooser : public IFolderChooser {
 public:
  FolderChoice Choose(const std::string& title) override;
};

// A program that prints the chosen folder on one line and exits 0, or exits 1 on cancel.
class ProgramFolderChooser : public IFolderChooser {
 public:
  // `argv` before the title: the title follows `titleFlag` when that is not empty.
  ProgramFolderChooser(std::vector<std::string> argv, std::string titleFlag);
  static std::shared_ptr<ProgramFolderChooser> Zenity();
  static std::shared_ptr<ProgramFolderChooser> Kdialog();
  FolderChoice Choose(const std::string& title) override;

 private:
  std::vector<std::string> argv_;
  std::string titleFlag_;
};

// Tries each backend in turn, as described above.
class DesktopFolderChooser : public IFolderChooser {
 public:
  DesktopFolderChooser();  // portal, zenity, kdialog
  explicit DesktopFolderChooser(std::vector<std::shared_ptr<IFolderChooser>> backends);
  FolderChoice Choose(const std::string& title) override;

 private:
  std::vector<std::shared_ptr<IFolderChooser>> backends_;
};

// Answers from a queue of folders (an empty path stands for a cancel); with the queue empty,
// NoChooser. Any thread.
class StandInFolderChooser : public IFolderChooser {
 public:
  void Answer(std::filesystem::path folder);
  FolderChoice Choose(const std::string& title) override;
  std::vector<std::string> Titles() const;  // asked so far

 private:
  mutable std::mutex mutex_;
  std::deque<std::filesystem::path> answers_;
  std::vector<std::string> titles_;
};

class FolderChooser {
 public:
  static void Use(std::shared_ptr<IFolderChooser> chooser);
  // The chooser in use: the desktop one unless another was set.
  static std::shared_ptr<IFolderChooser> Current();
};

// "file:///home/a%20b" -> "/home/a b"; empty for anything but a local file URI.
std::filesystem::path PathFromFileUri(const std::string& uri);

}  // namespace Engine
