#include "app/packcommands/DoctorCommand.h"

#include <algorithm>
#include <ostream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/packcommands/PackCommandSupport.h"
#include "platform/text/TerminalText.h"

namespace {

std::string Describe(const Engine::InstalledEntry& e, const Engine::DoctorReport& report) {
  const std::string where = e.folder.lexically_relative(report.gameDir).string();
  if (e.IsWorld()) return fmt::format("The world \"{}\" ({})", e.name, where);
  return fmt::format("\"{}\"{}{} ({}{} in {})", e.name, e.version.empty() ? "" : " ", e.version,
                     e.development ? "development " : "", Engine::KindWords(e.kind), where);
}

std::string StatusText(const Engine::PackDiagnosis& d) {
  switch (d.status) {
    case Engine::PackStatus::Damaged: return "damaged";
    case Engine::PackStatus::ForNewerGame: return "for a newer game";
    case Engine::PackStatus::Needs: return "needs " + d.needs;
    case Engine::PackStatus::Attention: return "needs attention";
    case Engine::PackStatus::OnInWorlds:
      return d.worldsOn.size() == 1 ? "on in 1 world" : fmt::format("on in {} worlds", d.worldsOn.size());
    case Engine::PackStatus::Fine: return "fine";
  }
  return "fine";
}

nlohmann::json TextOrNull(const std::string& text) { return text.empty() ? nlohmann::json() : nlohmann::json(text); }

}  // namespace

std::string_view StatusId(Engine::PackStatus status) {
  switch (status) {
    case Engine::PackStatus::Damaged: return "damaged";
    case Engine::PackStatus::ForNewerGame: return "for-newer-game";
    case Engine::PackStatus::Needs: return "needs";
    case Engine::PackStatus::Attention: return "attention";
    case Engine::PackStatus::OnInWorlds: return "on";
    case Engine::PackStatus::Fine: return "fine";
  }
  return "fine";
}

int RunDoctorCommand(const Engine::GamePluginSettings& settings, const std::vector<std::string>& queries, bool json,
                     std::ostream& out, std::ostream& err, const Engine::DoctorOptions& given) {
  Engine::DoctorOptions options = given;
  if (!options.gameVersion) options.gameVersion = settings.gameVersion;
  SettleBeforeReading(settings.gameDir, err);
  const Engine::DoctorReport report = Engine::Diagnose(settings.gameDir, options);

  // The entries asked about, each once, in the listing's order; all of them without queries.
  std::vector<bool> chosen(report.entries.size(), queries.empty());
  for (const std::string& q : queries) {
    auto found = Engine::MatchInstalled(report.entries, q);
    if (found.empty()) {
      err << "quillfen: " << Engine::EscapeForTerminal("Nothing installed is named \"" + q + "\" (see \"quillfen list\")")
          << '\n';
      return kExitFailed;
    }
    for (const Engine::InstalledEntry* e : found) chosen[static_cast<std::size_t>(e - report.entries.data())] = true;
  }

  std::size_t problems = 0, withProblems = 0, checked = 0;
  nlohmann::json packs = nlohmann::json::array();
  for (const Engine::PackDiagnosis& d : report.packs) {
    if (!chosen[d.entry]) continue;
    ++checked;
    problems += d.problems.size();
    withProblems += d.problems.empty() ? 0 : 1;
    const Engine::InstalledEntry& e = report.entries[d.entry];
    if (json) {
      nlohmann::json list = nlohmann::json::array();
      for (const Engine::PackProblem& p : d.problems)
        list.push_back({{"code", std::string(Engine::ProblemCodeId(p.code))}, {"advice", p.advice}, {"subject", p.subject}});
      packs.push_back({{"name", e.name},
                       {"kind", std::string(Engine::KindId(e.kind))},
                       {"development", e.development},
                       {"folder", e.folder.string()},
                       {"uuid", TextOrNull(e.uuid)},
                       {"status", std::string(StatusId(d.status))},
                       {"problems", list}});
      continue;
    }
    // Without queries only what has a problem is shown; a pack asked about is always answered.
    if (d.problems.empty() && queries.empty()) continue;
    out << Engine::EscapeForTerminal(Describe(e, report) + ": " + StatusText(d)) << '\n';
    for (const Engine::PackProblem& p : d.problems)
      out << "  " << Engine::EscapeForTerminal(std::string(Engine::ProblemCodeId(p.code)) + ": " + p.advice) << '\n';
  }
  if (json) {
    out << nlohmann::json{{"schemaVersion", kDoctorSchemaVersion}, {"gameDir", settings.gameDir.string()}, {"packs", packs}}
               .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
        << '\n';
  } else if (problems == 0) {
    out << fmt::format("No problems found ({} checked)\n", checked == 1 ? std::string("1 pack or world") : fmt::format("{} packs and worlds", checked));
  } else {
    out << fmt::format("{} {} in {} of {} packs and worlds\n", problems, problems == 1 ? "problem" : "problems",
                       withProblems, checked);
  }
  return problems == 0 ? kExitOk : kExitFailed;
}
