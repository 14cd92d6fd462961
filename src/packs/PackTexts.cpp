/*
 * Maps the packs' enum values to phrase names and looks them up through Phrase, which also fills
 * in arguments. Status and Problem choose the phrase and pass on the detail ReadPackInventory put
 * in the row, so the wording stays in the phrase table. The text is looked up anew on each call
 * and nothing is cached here.
 */
#include "packs/PackTexts.h"

#include <optional>

#include "platform/phrases/CompositeFormat.h"
#include "platform/phrases/PhraseTable.h"

namespace Quillfen::PackTexts {

std::string Phrase(std::string_view name, const std::vector<std::string>& args) {
  std::string pattern = Engine::PhraseTable::Shared().GetText(name, name);
  // Without arguments the pattern is returned unformatted, so braces in it stay as they are.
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
  // Reached only by a value outside the cases above, which gives an empty text.
  return {};
}

std::string Status(const PackRow& pack) {
  switch (pack.status) {
    case Engine::PackStatus::Fine: return Phrase("pack_status_fine");
    case Engine::PackStatus::OnInWorlds:
      // One world has a phrase of its own without a number; with three worlds, "3" fills {0} of
      // the other.
      return pack.worlds.size() == 1 ? Phrase("pack_status_on_one")
                                     : Phrase("pack_status_on_many", {std::to_string(pack.worlds.size())});
    case Engine::PackStatus::Needs:
      return pack.needsExperiment ? Phrase("pack_status_needs_experiment") : Phrase("pack_status_needs", {pack.needs});
    case Engine::PackStatus::Attention: return Phrase("pack_status_attention");
    case Engine::PackStatus::Damaged: return Phrase("pack_status_damaged");
    case Engine::PackStatus::ForNewerGame: return Phrase("pack_status_newer_game");
  }
  return {};
}

std::string Problem(const PackProblem& problem) {
  using Engine::ProblemCode;
  switch (problem.code) {
    case ProblemCode::MissingDependency: return Phrase("pack_problem_missing_dependency", {problem.detail});
    case ProblemCode::NotOnInAnyWorld: return Phrase("pack_problem_not_on");
    case ProblemCode::DuplicateUuid: return Phrase("pack_problem_duplicate", {problem.detail});
    case ProblemCode::WrongFolder: return Phrase("pack_problem_wrong_folder", {problem.detail});
    case ProblemCode::Damaged: return Phrase("pack_problem_damaged", {problem.detail});
    case ProblemCode::NeedsNewerGame: return Phrase("pack_problem_newer_game", {problem.detail});
    case ProblemCode::NeedsExperiment: return Phrase("pack_problem_needs_experiment", {problem.detail});
    case ProblemCode::TwoGameFolders: return Phrase("pack_problem_two_game_folders", {problem.detail});
  }
  // A code with no case above falls back to the doctor's English sentence, so the problem still
  // says something.
  return problem.advice;
}

std::string VersionAndKind(const PackRow& pack) {
  std::string kind = Kind(pack.kind);
  // A development pack of version 1.2.0 gives "1.2.0 · kind (development)" in the current
  // language's words; with an empty version the separator goes too.
  if (pack.development) kind += " (" + Phrase("pack_development") + ")";
  return pack.version.empty() ? kind : pack.version + " · " + kind;
}

std::string Escaped(std::string_view text) {
  // Names come from the packs themselves: shown as written, never read as markup.
  std::string inner(text);
  // Removes the 10-character closing tag, which would end the wrapper early. The search starts
  // over after each removal, because the pieces around a tag can join into another:
  // "</nopa</noparse>rse>" becomes "</noparse>" and then an empty string.
  for (std::size_t at; (at = inner.find("</noparse>")) != std::string::npos;) inner.erase(at, 10);
  return "<noparse>" + inner + "</noparse>";
}

}  // namespace Quillfen::PackTexts
