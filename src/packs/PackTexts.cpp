#include "packs/PackTexts.h"

#include <optional>

#include "platform/phrases/CompositeFormat.h"
#include "platform/phrases/PhraseTable.h"

namespace Quillfen::PackTexts {

std::string Phrase(std::string_view name, const std::vector<std::string>& args) {
  std::string pattern = Engine::PhraseTable::Shared().GetText(name, name);
  if (args.empty()) return pattern;
  std::vector<std::optional<std::string>> values(args.begin(), args.end());
  return Engine::CompositeFormat::Format(pattern, values).text;
}

std::string Kind(Engine::PackKind kind) {
  switch (kind) {
    case Engine::PackKind::Behavior: return Phrase("pack_kind_behavior");
    case Engine::PackKind::Resource: return Phrase("pack_kind_resource");
    case Engine::PackKind::Skin: return Phrase("pack_kind_skin");
    case Engine::PackKind::WorldTemplate: return Phrase("pack_kind_template");
    case Engine::PackKind::World: return Phrase("pack_kind_world");
  }
  return {};
}

std::string Status(const PackRow& pack) {
  switch (pack.status) {
    case PackStatus::Fine: return Phrase("pack_status_fine");
    case PackStatus::OnInWorlds:
      return pack.worldCount == 1 ? Phrase("pack_status_on_one")
                                  : Phrase("pack_status_on_many", {std::to_string(pack.worldCount)});
    case PackStatus::Needs: return Phrase("pack_status_needs", {pack.statusDetail});
    case PackStatus::Damaged: return Phrase("pack_status_damaged");
    case PackStatus::NeedsNewerGame: return Phrase("pack_status_newer_game");
  }
  return {};
}

std::string Problem(const PackProblem& problem) {
  switch (problem.code) {
    case PackProblemCode::MissingDependency: return Phrase("pack_problem_missing_dependency", {problem.detail});
    case PackProblemCode::NotOnInAnyWorld: return Phrase("pack_problem_not_on");
    case PackProblemCode::DuplicateUuid: return Phrase("pack_problem_duplicate");
    case PackProblemCode::WrongFolder: return Phrase("pack_problem_wrong_folder", {problem.detail});
    case PackProblemCode::Damaged: return Phrase("pack_problem_damaged", {problem.detail});
    case PackProblemCode::NeedsNewerGame: return Phrase("pack_problem_newer_game", {problem.detail});
  }
  return {};
}

std::string VersionAndKind(const PackRow& pack) {
  return pack.version.empty() ? Kind(pack.kind) : pack.version + " · " + Kind(pack.kind);
}

std::string Escaped(std::string_view text) {
  // Names come from the packs themselves: shown as written, never read as markup.
  std::string inner(text);
  for (std::size_t at; (at = inner.find("</noparse>")) != std::string::npos;) inner.erase(at, 10);
  return "<noparse>" + inner + "</noparse>";
}

}  // namespace Quillfen::PackTexts
