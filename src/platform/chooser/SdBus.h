// The part of the sd-bus client (libsystemd) the folder chooser uses, loaded when it is first
// asked for, so the app does not load libsystemd at start and builds without its headers. The
// declarations below are the library's documented C interface; a message's arguments follow
// D-Bus type signatures ("s", "a{sv}", ...).
//
// Any thread; Get() loads once. A connection is used by one thread at a time.
//
//   std::string error;
//   const Engine::SdBus* bus = Engine::SdBus::Get(error);
//   if (!bus) return Unavailable(error);
#pragma once

#include <cstdint>
#include <string>

extern "C" {
struct sd_bus;
struct sd_bus_message;
struct sd_bus_slot;
struct sd_bus_error {
  const char* name;
  const char* message;
  int _need_free;
};
}

namespace Engine {

struct SdBus {
  using Handler = int (*)(sd_bus_message* m, void* userdata, sd_bus_error* error);

  int (*bus_new)(sd_bus** bus);
  int (*bus_set_address)(sd_bus* bus, const char* address);
  int (*bus_set_bus_client)(sd_bus* bus, int b);
  int (*bus_start)(sd_bus* bus);
  int (*bus_open_user)(sd_bus** bus);
  sd_bus* (*bus_flush_close_unref)(sd_bus* bus);
  int (*bus_get_unique_name)(sd_bus* bus, const char** unique);
  int (*bus_process)(sd_bus* bus, sd_bus_message** r);
  int (*bus_wait)(sd_bus* bus, std::uint64_t timeout_usec);
  int (*bus_match_signal)(sd_bus* bus, sd_bus_slot** slot, const char* sender, const char* path,
                          const char* interface, const char* member, Handler callback, void* userdata);
  int (*bus_add_filter)(sd_bus* bus, sd_bus_slot** slot, Handler callback, void* userdata);
  int (*bus_request_name)(sd_bus* bus, const char* name, std::uint64_t flags);
  int (*bus_call)(sd_bus* bus, sd_bus_message* m, std::uint64_t usec, sd_bus_error* ret_error, sd_bus_message** reply);
  int (*bus_send)(sd_bus* bus, sd_bus_message* m, std::uint64_t* cookie);
  sd_bus_slot* (*bus_slot_unref)(sd_bus_slot* slot);
  void (*bus_error_free)(sd_bus_error* e);
  int (*bus_error_has_name)(const sd_bus_error* e, const char* name);
  int (*message_new_method_call)(sd_bus* bus, sd_bus_message** m, const char* destination, const char* path,
                                 const char* interface, const char* member);
  int (*message_new_signal)(sd_bus* bus, sd_bus_message** m, const char* path, const char* interface,
                            const char* member);
  int (*message_set_destination)(sd_bus_message* m, const char* destination);
  int (*message_append)(sd_bus_message* m, const char* types, ...);
  int (*message_append_strv)(sd_bus_message* m, char** l);
  int (*message_open_container)(sd_bus_message* m, char type, const char* contents);
  int (*message_close_container)(sd_bus_message* m);
  int (*message_read)(sd_bus_message* m, const char* types, ...);
  int (*message_read_strv)(sd_bus_message* m, char*** l);
  int (*message_enter_container)(sd_bus_message* m, char type, const char* contents);
  int (*message_exit_container)(sd_bus_message* m);
  int (*message_skip)(sd_bus_message* m, const char* types);
  int (*message_is_method_call)(sd_bus_message* m, const char* interface, const char* member);
  const char* (*message_get_sender)(sd_bus_message* m);
  int (*reply_method_return)(sd_bus_message* call, const char* types, ...);
  sd_bus_message* (*message_unref)(sd_bus_message* m);

  // The loaded library, or null with the reason in `error` (also on later calls).
  static const SdBus* Get(std::string& error);
};

// Error names the portal backend tells apart.
inline constexpr const char* kDBusServiceUnknown = "org.freedesktop.DBus.Error.ServiceUnknown";
inline constexpr const char* kDBusNameHasNoOwner = "org.freedesktop.DBus.Error.NameHasNoOwner";
inline constexpr const char* kDBusUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
inline constexpr const char* kDBusUnknownObject = "org.freedesktop.DBus.Error.UnknownObject";
inline constexpr const char* kDBusUnknownInterface = "org.freedesktop.DBus.Error.UnknownInterface";

}  // namespace Engine
