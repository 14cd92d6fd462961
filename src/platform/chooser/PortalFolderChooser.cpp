// The portal backend: one private connection to the session bus per question, so the answer
// (a signal sent to this connection only) cannot reach anyone else.
#include <systemd/sd-bus.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>

#include "platform/chooser/FolderChooser.h"

namespace Engine {
namespace {

constexpr const char* kService = "org.freedesktop.portal.Desktop";
constexpr const char* kObject = "/org/freedesktop/portal/desktop";
constexpr const char* kRequest = "org.freedesktop.portal.Request";

std::atomic<unsigned> requests{0};

struct Answer {
  bool arrived = false;
  unsigned response = 2;
  std::string uri;
  std::string error;
};

std::string ErrorText(int r) { return std::string(std::strerror(-r)); }

// Response(u response, a{sv} results): the first of results["uris"].
int OnResponse(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* answer = static_cast<Answer*>(userdata);
  answer->arrived = true;
  uint32_t response = 2;
  if (sd_bus_message_read(m, "u", &response) < 0) return 0;
  answer->response = response;
  if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return 0;
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    if (sd_bus_message_read(m, "s", &key) < 0) return 0;
    if (key && std::string(key) == "uris") {
      if (sd_bus_message_enter_container(m, 'v', "as") < 0) return 0;
      char** uris = nullptr;
      if (sd_bus_message_read_strv(m, &uris) >= 0 && uris) {
        if (uris[0]) answer->uri = uris[0];
        for (char** u = uris; *u; ++u) std::free(*u);
        std::free(uris);
      }
      sd_bus_message_exit_container(m);
    } else {
      sd_bus_message_skip(m, "v");
    }
    sd_bus_message_exit_container(m);
  }
  return 0;
}

struct Bus {
  sd_bus* bus = nullptr;
  ~Bus() { if (bus) sd_bus_flush_close_unref(bus); }
};

}  // namespace

FolderChoice PortalFolderChooser::Choose(const std::string& title) {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  Bus b;
  int r = 0;
  if (address && *address) {
    r = sd_bus_new(&b.bus);
    if (r >= 0) r = sd_bus_set_address(b.bus, address);
    if (r >= 0) r = sd_bus_set_bus_client(b.bus, 1);
    if (r >= 0) r = sd_bus_start(b.bus);
  } else {
    r = sd_bus_open_user(&b.bus);
  }
  if (r < 0) return {FolderChoiceOutcome::NoChooser, {}, "no session bus (" + ErrorText(r) + ")"};

  const char* unique = nullptr;
  r = sd_bus_get_unique_name(b.bus, &unique);
  if (r < 0 || !unique) return {FolderChoiceOutcome::NoChooser, {}, "no session bus (" + ErrorText(r) + ")"};
  // ":1.42" -> "1_42", as the portal names its request objects.
  std::string sender = unique + 1;
  for (char& c : sender)
    if (c == '.') c = '_';
  std::string token = "quillfen" + std::to_string(::getpid()) + "_" + std::to_string(++requests);
  std::string path = std::string(kObject) + "/request/" + sender + "/" + token;

  // Listen before asking: the answer may come before the call returns.
  Answer answer;
  sd_bus_slot* slot = nullptr;
  r = sd_bus_match_signal(b.bus, &slot, kService, path.c_str(), kRequest, "Response", OnResponse, &answer);
  if (r < 0) return {FolderChoiceOutcome::Failed, {}, "the portal's answer cannot be awaited (" + ErrorText(r) + ")"};

  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  r = sd_bus_message_new_method_call(b.bus, &call, kService, kObject, "org.freedesktop.portal.FileChooser", "OpenFile");
  if (r >= 0) r = sd_bus_message_append(call, "ss", "", title.c_str());
  if (r >= 0)
    r = sd_bus_message_append(call, "a{sv}", 3, "handle_token", "s", token.c_str(), "directory", "b", 1, "modal", "b", 1);
  if (r >= 0) r = sd_bus_call(b.bus, call, 0, &error, &reply);
  FolderChoice result;
  if (r < 0) {
    bool absent = sd_bus_error_has_name(&error, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
                  sd_bus_error_has_name(&error, SD_BUS_ERROR_UNKNOWN_METHOD) ||
                  sd_bus_error_has_name(&error, SD_BUS_ERROR_UNKNOWN_INTERFACE) ||
                  sd_bus_error_has_name(&error, SD_BUS_ERROR_UNKNOWN_OBJECT) ||
                  sd_bus_error_has_name(&error, SD_BUS_ERROR_NAME_HAS_NO_OWNER);
    std::string why = error.message ? error.message : ErrorText(r);
    result = {absent ? FolderChoiceOutcome::NoChooser : FolderChoiceOutcome::Failed, {},
              "the desktop portal " + std::string(absent ? "is not there" : "failed") + " (" + why + ")"};
  } else {
    // The user may take as long as they like; a broken bus ends the wait.
    while (!answer.arrived) {
      r = sd_bus_process(b.bus, nullptr);
      if (r < 0) break;
      if (r > 0) continue;
      r = sd_bus_wait(b.bus, UINT64_MAX);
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
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
  sd_bus_slot_unref(slot);
  return result;
}

}  // namespace Engine
