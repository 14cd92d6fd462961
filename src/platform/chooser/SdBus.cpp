#include "platform/chooser/SdBus.h"

#include <dlfcn.h>

#include <mutex>

namespace Engine {
namespace {

struct Loaded {
  SdBus api{};
  bool ok = false;
  std::string error;
};

template <class F>
bool Bind(void* library, const char* name, F& slot, std::string& error) {
  void* symbol = ::dlsym(library, name);
  if (!symbol) {
    error = std::string("libsystemd.so.0 has no ") + name;
    return false;
  }
  slot = reinterpret_cast<F>(symbol);
  return true;
}

Loaded Load() {
  Loaded out;
  // Kept loaded for the rest of the process: the answers' strings point into it.
  void* library = ::dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = ::dlerror();
    out.error = std::string("libsystemd.so.0 cannot be loaded") + (why ? std::string(" (") + why + ")" : "");
    return out;
  }
  SdBus& a = out.api;
  std::string& e = out.error;
  out.ok = Bind(library, "sd_bus_new", a.bus_new, e) && Bind(library, "sd_bus_set_address", a.bus_set_address, e) &&
           Bind(library, "sd_bus_set_bus_client", a.bus_set_bus_client, e) &&
           Bind(library, "sd_bus_start", a.bus_start, e) && Bind(library, "sd_bus_open_user", a.bus_open_user, e) &&
           Bind(library, "sd_bus_flush_close_unref", a.bus_flush_close_unref, e) &&
           Bind(library, "sd_bus_get_unique_name", a.bus_get_unique_name, e) &&
           Bind(library, "sd_bus_process", a.bus_process, e) && Bind(library, "sd_bus_wait", a.bus_wait, e) &&
           Bind(library, "sd_bus_match_signal", a.bus_match_signal, e) &&
           Bind(library, "sd_bus_add_filter", a.bus_add_filter, e) &&
           Bind(library, "sd_bus_request_name", a.bus_request_name, e) && Bind(library, "sd_bus_call", a.bus_call, e) &&
           Bind(library, "sd_bus_send", a.bus_send, e) && Bind(library, "sd_bus_slot_unref", a.bus_slot_unref, e) &&
           Bind(library, "sd_bus_error_free", a.bus_error_free, e) &&
           Bind(library, "sd_bus_error_has_name", a.bus_error_has_name, e) &&
           Bind(library, "sd_bus_message_new_method_call", a.message_new_method_call, e) &&
           Bind(library, "sd_bus_message_new_signal", a.message_new_signal, e) &&
           Bind(library, "sd_bus_message_set_destination", a.message_set_destination, e) &&
           Bind(library, "sd_bus_message_append", a.message_append, e) &&
           Bind(library, "sd_bus_message_append_strv", a.message_append_strv, e) &&
           Bind(library, "sd_bus_message_open_container", a.message_open_container, e) &&
           Bind(library, "sd_bus_message_close_container", a.message_close_container, e) &&
           Bind(library, "sd_bus_message_read", a.message_read, e) &&
           Bind(library, "sd_bus_message_read_strv", a.message_read_strv, e) &&
           Bind(library, "sd_bus_message_enter_container", a.message_enter_container, e) &&
           Bind(library, "sd_bus_message_exit_container", a.message_exit_container, e) &&
           Bind(library, "sd_bus_message_skip", a.message_skip, e) &&
           Bind(library, "sd_bus_message_is_method_call", a.message_is_method_call, e) &&
           Bind(library, "sd_bus_message_get_sender", a.message_get_sender, e) &&
           Bind(library, "sd_bus_reply_method_return", a.reply_method_return, e) &&
           Bind(library, "sd_bus_message_unref", a.message_unref, e);
  return out;
}

}  // namespace

const SdBus* SdBus::Get(std::string& error) {
  static std::once_flag once;
  static Loaded loaded;  // per process: the library is the process's
  std::call_once(once, [] { loaded = Load(); });
  if (!loaded.ok) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.api;
}

}  // namespace Engine
