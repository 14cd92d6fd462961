// The portal backend: one private connection to the session bus per question, so the answer
// (a signal sent to this connection only) cannot reach anyone else.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/chooser/FolderChooser.h"
#include "platform/chooser/SdBus.h"

namespace Engine {
namespace {

constexpr const char* kService = "org.freedesktop.portal.Desktop";
constexpr const char* kObject = "/org/freedesktop/portal/desktop";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
constexpr std::uint64_t kForever = UINT64_MAX;

// Per process: it only keeps request tokens unique among this process's bus connections.
std::atomic<unsigned> requests{0};

struct Answer {
  const SdBus* api = nullptr;
  bool arrived = false;
  unsigned response = 2;
  std::string uri;
};

std::string ErrorText(int r) { return std::string(std::strerror(-r)); }

// Response(u response, a{sv} results): the first of results["uris"].
int OnResponse(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* answer = static_cast<Answer*>(userdata);
  const SdBus& b = *answer->api;
  answer->arrived = true;
  std::uint32_t response = 2;
  if (b.message_read(m, "u", &response) < 0) return 0;
  answer->response = response;
  if (b.message_enter_container(m, 'a', "{sv}") < 0) return 0;
  while (b.message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    if (b.message_read(m, "s", &key) < 0) return 0;
    if (key && std::string(key) == "uris") {
      if (b.message_enter_container(m, 'v', "as") < 0) return 0;
      char** uris = nullptr;
      if (b.message_read_strv(m, &uris) >= 0 && uris) {
        if (uris[0]) answer->uri = uris[0];
        for (char** u = uris; *u; ++u) std::free(*u);
        std::free(uris);
      }
      b.message_exit_container(m);
    } else {
      b.message_skip(m, "v");
    }
    b.message_exit_container(m);
  }
  return 0;
}

}  // namespace

FolderChoice PortalFolderChooser::Choose(const std::string& title) {
  std::string loadError;
  const SdBus* api = SdBus::Get(loadError);
  if (!api) return {FolderChoiceOutcome::NoChooser, {}, "the desktop portal cannot be reached: " + loadError};
  const SdBus& b = *api;

  sd_bus* bus = nullptr;
  int r = 0;
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) {
    r = b.bus_new(&bus);
    if (r >= 0) r = b.bus_set_address(bus, address);
    if (r >= 0) r = b.bus_set_bus_client(bus, 1);
    if (r >= 0) r = b.bus_start(bus);
  } else {
    r = b.bus_open_user(&bus);
  }
  struct Closer {
    const SdBus& b;
    sd_bus* bus;
    ~Closer() {
      if (bus) b.bus_flush_close_unref(bus);
    }
  } closer{b, bus};
  if (r < 0) return {FolderChoiceOutcome::NoChooser, {}, "no session bus (" + ErrorText(r) + ")"};

  const char* unique = nullptr;
  r = b.bus_get_unique_name(bus, &unique);
  if (r < 0 || !unique || !*unique) return {FolderChoiceOutcome::NoChooser, {}, "no session bus (" + ErrorText(r) + ")"};
  // ":1.42" -> "1_42", as the portal names its request objects.
  std::string sender = unique + 1;
  for (char& c : sender)
    if (c == '.') c = '_';
  std::string token = "quillfen" + std::to_string(::getpid()) + "_" + std::to_string(++requests);
  std::string path = std::string(kObject) + "/request/" + sender + "/" + token;

  // Listen before asking: the answer may come before the call returns.
  Answer answer;
  answer.api = api;
  sd_bus_slot* slot = nullptr;
  r = b.bus_match_signal(bus, &slot, kService, path.c_str(), kRequest, "Response", OnResponse, &answer);
  if (r < 0) return {FolderChoiceOutcome::Failed, {}, "the portal's answer cannot be awaited (" + ErrorText(r) + ")"};

  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error{nullptr, nullptr, 0};
  r = b.message_new_method_call(bus, &call, kService, kObject, "org.freedesktop.portal.FileChooser", "OpenFile");
  if (r >= 0) r = b.message_append(call, "ss", "", title.c_str());
  if (r >= 0)
    r = b.message_append(call, "a{sv}", 3, "handle_token", "s", token.c_str(), "directory", "b", 1, "modal", "b", 1);
  if (r >= 0) r = b.bus_call(bus, call, 0, &error, &reply);
  FolderChoice result;
  if (r < 0) {
    bool absent = false;
    for (const char* name : {kDBusServiceUnknown, kDBusNameHasNoOwner, kDBusUnknownMethod, kDBusUnknownObject,
                             kDBusUnknownInterface})
      absent = absent || b.bus_error_has_name(&error, name);
    std::string why = error.message ? error.message : ErrorText(r);
    result = {absent ? FolderChoiceOutcome::NoChooser : FolderChoiceOutcome::Failed, {},
              "the desktop portal " + std::string(absent ? "is not there" : "failed") + " (" + why + ")"};
  } else {
    // The user may take as long as they like; a broken bus ends the wait.
    while (!answer.arrived) {
      r = b.bus_process(bus, nullptr);
      if (r < 0) break;
      if (r > 0) continue;
      r = b.bus_wait(bus, kForever);
      if (r < 0 && r != -EINTR) break;
    }
    if (!answer.arrived) result = {FolderChoiceOutcome::Failed, {}, "the desktop portal went away (" + ErrorText(r) + ")"};
    else if (answer.response == 1) result = {FolderChoiceOutcome::Cancelled, {}, {}};
    else if (answer.response != 0) result = {FolderChoiceOutcome::Failed, {}, "the desktop portal could not ask"};
    else if (std::filesystem::path folder = PathFromFileUri(answer.uri); folder.empty())
      result = {FolderChoiceOutcome::Failed, {}, "the desktop portal answered with something that is not a local folder"};
    else
      result = {FolderChoiceOutcome::Chosen, folder, {}};
  }
  b.bus_error_free(&error);
  if (reply) b.message_unref(reply);
  if (call) b.message_unref(call);
  if (slot) b.bus_slot_unref(slot);
  return result;
}

}  // namespace Engine
