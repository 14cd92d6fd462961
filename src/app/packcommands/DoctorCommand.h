// `quillfen doctor [--json] [NAME|UUID...]`: why packs may not show up in the game, each problem
// with its code and what to do. Main thread.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/gameplugin/GamePluginSettings.h"
#include "platform/gameplugin/PackDoctor.h"

inline constexpr int kDoctorSchemaVersion = 1;

// Returns 0 when nothing was found, 1 when a problem was (or a query names nothing installed).
int RunDoctorCommand(const Engine::GamePluginSettings& settings, const std::vector<std::string>& queries, bool json,
                     std::ostream& out, std::ostream& err, const Engine::DoctorOptions& options = {});

// The status as scripts read it: "damaged", "for-newer-game", "needs", "on", "fine".
std::string_view StatusId(Engine::PackStatus status);
